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
    // A stored row may leave it empty (fields the program never fills, names typed in by
    // the user); an empty value of any other field is damage.
    bool mayBeEmpty = false;
};

} // namespace traxel
