#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct sqlite3_stmt;

namespace traxel {

struct TableDef;

// A filter text of one of the five forms the windows use, taken apart into a WHERE
// clause with its values bound, so that no text of the filter becomes SQL.
struct Filter {
    enum class Form { None, MeasIdx, Mstid, RecPrdIdxObjIdx, RecPrdIdxStrOutTime, RecPrdIdx };
    Form form = Form::None;
    long long firstNumber = 0;
    long long secondNumber = 0;
    QByteArray text; // the exchange id or the stored start time

    // "" for no filter, otherwise a condition with `parameterCount()` placeholders.
    QString condition() const;
    int parameterCount() const;
    // Fields whose value the filter fixes.
    std::vector<QString> fixedFields() const;
    // Binds the values from placeholder `first` on; returns the next free placeholder.
    int bind(sqlite3_stmt* stmt, int first) const;
};

// Throws EDatabaseError naming the text when it has none of the forms or names a field
// the table does not have.
Filter parseFilter(const QString& filterText, const TableDef& table);

} // namespace traxel
