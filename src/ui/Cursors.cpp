#include "ui/Cursors.h"

#include <QPixmap>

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

} // namespace

CursorShapes::CursorShapes() {
    for (const ShapeResource& resource : shapeResources) {
        const QPixmap picture(QStringLiteral(":/cursors/") + QLatin1String(resource.resource) +
                              QStringLiteral(".xpm"));
        if (picture.isNull())
            continue;
        cursors_.insert_or_assign(resource.number, QCursor(picture, resource.hotX, resource.hotY));
    }
}

QCursor CursorShapes::shape(int number) const {
    const auto it = cursors_.find(number);
    return it == cursors_.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool CursorShapes::registered(int number) const {
    return cursors_.count(number) != 0;
}

} // namespace traxel
