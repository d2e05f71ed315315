#include "ui/Cursors.h"

#include <QPixmap>
#include <map>

namespace traxel {

namespace {

struct ShapeResource {
    CursorShape number;
    const char* resource;
    int hotX;
    int hotY;
};

// Hands grip at the thumb's side, magnifiers at the lens centre.
constexpr ShapeResource shapeResources[] = {
    {crHand, "HAND", 7, 16},
    {crHandGrab, "HANDGRAB", 7, 16},
    {crPlus, "PLUS", 14, 14},
    {crMinus, "MINUS", 14, 14},
};

std::map<int, QCursor>& registry() {
    static std::map<int, QCursor> cursors;
    return cursors;
}

} // namespace

void registerCursors() {
    for (const ShapeResource& shape : shapeResources) {
        const QPixmap picture(QStringLiteral(":/cursors/") + QLatin1String(shape.resource) +
                              QStringLiteral(".xpm"));
        if (picture.isNull())
            continue;
        registry().insert_or_assign(shape.number, QCursor(picture, shape.hotX, shape.hotY));
    }
}

QCursor cursorShape(int number) {
    const auto it = registry().find(number);
    return it == registry().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool cursorRegistered(int number) {
    return registry().count(number) != 0;
}

} // namespace traxel
