#pragma once

#include <QString>

namespace traxel {

enum class FieldType { AutoInc, Integer, Smallint, Float, Date, Time, Boolean, String, Lookup };
enum class FieldAlignment { Default, Left, Center, Right };

// What the grids and the table layer know of a field.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0; // characters of a String field
    QString displayLabel;
    QString displayFormat; // "hh:mm", "0.##" or empty
    FieldAlignment alignment = FieldAlignment::Default;
    bool visible = true;
    FieldType lookupResultType = FieldType::String; // of a Lookup field
};

} // namespace traxel
