#include "store/Engine.h"

#include "store/FieldValue.h"

namespace traxel {

void EngineRowWriter::setValue(int column, const StoredValue& value) {
    switch (value.kind) {
    case StoredValue::Kind::Null:
        setNull(column);
        break;
    case StoredValue::Kind::Integer:
        setInteger(column, value.integer);
        break;
    case StoredValue::Kind::Real:
        setReal(column, value.real);
        break;
    case StoredValue::Kind::Text:
        setText(column, value.text);
        break;
    }
}

} // namespace traxel
