#include "store/Schema.h"

#include <QStringList>

namespace traxel {

namespace {

using FT = FieldType;
using FA = FieldAlignment;

FieldDef plain(const char16_t* name, FieldType type, int size = 0) {
    FieldDef f;
    f.name = QString::fromUtf16(name);
    f.type = type;
    f.size = size;
    return f;
}

FieldDef shown(const char16_t* name, FieldType type, const char16_t* label, const char16_t* format,
               FieldAlignment alignment) {
    FieldDef f = plain(name, type);
    f.displayLabel = QString::fromUtf16(label);
    f.displayFormat = QString::fromUtf16(format);
    f.alignment = alignment;
    return f;
}

FieldDef hidden(const char16_t* name, FieldType type) {
    FieldDef f = plain(name, type);
    f.visible = false;
    return f;
}

FieldDef hourMinute(const char16_t* name) {
    FieldDef f = plain(name, FT::Time);
    f.displayFormat = QStringLiteral("hh:mm");
    return f;
}

FieldDef lookup(const char16_t* name, FieldType resultType, int size) {
    FieldDef f = plain(name, FT::Lookup, size);
    f.lookupResultType = resultType;
    return f;
}

// Fills the derived parts of a table: field positions of the orders and keys.
class TableBuilder {
public:
    TableBuilder(const char16_t* name, std::vector<FieldDef> fields) {
        def_.name = QString::fromUtf16(name);
        def_.fields = std::move(fields);
        for (const FieldDef& f : def_.fields) {
            if (f.type != FT::Lookup)
                ++def_.storedCount;
        }
        for (int i = 0; i < def_.storedCount; ++i) {
            if (def_.fields[static_cast<std::size_t>(i)].type == FT::AutoInc)
                def_.autoIncField = i;
        }
    }
    // A unique key whose fields every row must have.
    TableBuilder& uniqueKey(const char* suffix, const QStringList& fieldNames) {
        IndexDef index = makeIndex(QString(), fieldNames);
        index.sqlName = def_.name + QChar(u'_') + QLatin1String(suffix);
        index.unique = true;
        for (int key : index.keys) {
            if (std::find(def_.required.begin(), def_.required.end(), key) == def_.required.end())
                def_.required.push_back(key);
        }
        def_.indexes.push_back(index);
        return *this;
    }
    TableBuilder& secondaryIndex(const QString& indexName, const QStringList& fieldNames) {
        IndexDef index = makeIndex(indexName, fieldNames);
        index.sqlName = sqlIndexName(def_.name, indexName);
        def_.indexes.push_back(index);
        return *this;
    }
    TableBuilder& primaryOrder(const QStringList& fieldNames) {
        def_.primaryOrder = makeIndex(QString(), fieldNames);
        return *this;
    }
    TableBuilder& defaultIndex(const QString& indexName) {
        def_.defaultIndexName = indexName;
        return *this;
    }
    TableBuilder& lookupField(const char16_t* field, const char16_t* keyField,
                              const char16_t* sourceTable, const char16_t* sourceKey,
                              const char16_t* resultField) {
        LookupDef l;
        l.field = def_.fieldPosition(QString::fromUtf16(field));
        l.keyField = def_.fieldPosition(QString::fromUtf16(keyField));
        l.sourceTable = QString::fromUtf16(sourceTable);
        l.sourceKey = QString::fromUtf16(sourceKey);
        l.resultField = QString::fromUtf16(resultField);
        def_.lookups.push_back(l);
        return *this;
    }
    TableDef build() { return std::move(def_); }

private:
    IndexDef makeIndex(const QString& indexName, const QStringList& fieldNames) const {
        IndexDef index;
        index.name = indexName;
        for (const QString& fieldName : fieldNames)
            index.keys.push_back(def_.fieldPosition(fieldName));
        return index;
    }

    TableDef def_;
};

std::vector<TableDef> buildTables() {
    std::vector<TableDef> tables;
    tables.push_back(
        TableBuilder(u"Meas", {plain(u"MeasIdx", FT::AutoInc), plain(u"SeqNbr", FT::Integer),
                               plain(u"Date", FT::Date), plain(u"StrDate", FT::Date),
                               plain(u"StrTime", FT::Time), plain(u"EndDate", FT::Date),
                               plain(u"EndTime", FT::Time), plain(u"MSTID", FT::String, 3)})
            .uniqueKey("SeqNbr_Date", {QStringLiteral("SeqNbr"), QStringLiteral("Date")})
            .build());
    tables.push_back(
        TableBuilder(u"RecPrd", {plain(u"RecPrdIdx", FT::AutoInc), plain(u"MeasIdx", FT::Integer),
                                 plain(u"RecDate", FT::Date), hourMinute(u"StartRecTime"),
                                 hourMinute(u"EndRecTime")})
            .uniqueKey("MeasIdx_RecDate_StartRecTime",
                       {QStringLiteral("MeasIdx"), QStringLiteral("RecDate"),
                        QStringLiteral("StartRecTime")})
            .secondaryIndex(QStringLiteral("Date"),
                            {QStringLiteral("RecDate"), QStringLiteral("StartRecTime")})
            .defaultIndex(QStringLiteral("Date"))
            .build());
    tables.push_back(
        TableBuilder(u"Objects",
                     {plain(u"ObjIdx", FT::AutoInc), plain(u"MeasIdx", FT::Integer),
                      plain(u"ObjID", FT::Integer), plain(u"OgOrInc", FT::Boolean),
                      lookup(u"TKGMnem", FT::String, 16), lookup(u"TrunksCfgd", FT::Integer, 0)})
            .uniqueKey("MeasIdx_ObjID", {QStringLiteral("MeasIdx"), QStringLiteral("ObjID")})
            // Rows of one job in key order, for the filter by job.
            .secondaryIndex(QStringLiteral("MeasIdx"), {QStringLiteral("MeasIdx")})
            .lookupField(u"TKGMnem", u"ObjID", u"TKGMNEM", u"TkgID", u"TkgMnem")
            .lookupField(u"TrunksCfgd", u"ObjID", u"TKGMNEM", u"TkgID", u"TrunksCfgd")
            .build());

    const QStringList dataKey{QStringLiteral("RecPrdIdx"), QStringLiteral("ObjIdx"),
                              QStringLiteral("StrOutTime")};
    tables.push_back(
        TableBuilder(u"OGData", {hidden(u"RecPrdIdx", FT::Integer), hidden(u"ObjIdx", FT::Integer),
                                 shown(u"StrOutTime", FT::Time, u"с...", u"hh:mm", FA::Center),
                                 shown(u"EndOutTime", FT::Time, u"по...", u"hh:mm", FA::Center),
                                 shown(u"AVLB", FT::Smallint, u"Линий", u"", FA::Center),
                                 shown(u"OCC", FT::Float, u"Зан-сть", u"0.##", FA::Default),
                                 shown(u"COCC", FT::Float, u"Разг.Зан.", u"0.##", FA::Center),
                                 shown(u"SEIZ", FT::Integer, u"Занятий", u"", FA::Center),
                                 shown(u"ANSW", FT::Integer, u"Ответов", u"", FA::Center),
                                 shown(u"THRSW", FT::Integer, u"Прокл.", u"", FA::Center),
                                 shown(u"CALLATT", FT::Integer, u"Попыток", u"", FA::Center),
                                 shown(u"CONG", FT::Integer, u"Пререгр.", u"", FA::Center),
                                 shown(u"OFFDATG", FT::Integer, u"Альтерн.", u"", FA::Center)})
            .uniqueKey("Primary", dataKey)
            .primaryOrder(dataKey)
            .build());
    tables.push_back(
        TableBuilder(u"INCData", {plain(u"RecPrdIdx", FT::Integer), plain(u"ObjIdx", FT::Integer),
                                  shown(u"StrOutTime", FT::Time, u"c...", u"hh:mm", FA::Default),
                                  shown(u"EndOutTime", FT::Time, u"по...", u"hh:mm", FA::Default),
                                  shown(u"AVLB", FT::Smallint, u"Линий", u"", FA::Default),
                                  shown(u"OCC", FT::Float, u"Зан-сть", u"0.##", FA::Default),
                                  shown(u"COCC", FT::Float, u"Разг.Зан.", u"0.##", FA::Default),
                                  shown(u"SEIZ", FT::Integer, u"Занятий", u"", FA::Default),
                                  shown(u"ANSW", FT::Integer, u"Ответов", u"", FA::Default)})
            .uniqueKey("Primary", dataKey)
            .primaryOrder(dataKey)
            .build());
    tables.push_back(
        TableBuilder(u"TKGMNEM",
                     {plain(u"MSTID", FT::String, 3), plain(u"TkgID", FT::Integer),
                      plain(u"TkgMnem", FT::String, 16), plain(u"TrunksCfgd", FT::Integer)})
            .uniqueKey("Primary", {QStringLiteral("MSTID"), QStringLiteral("TkgID")})
            .primaryOrder({QStringLiteral("MSTID"), QStringLiteral("TkgID")})
            // For the names looked up by id alone.
            .secondaryIndex(QStringLiteral("TkgID"), {QStringLiteral("TkgID")})
            .build());
    tables.push_back(TableBuilder(u"ExchName", {plain(u"MSTID", FT::String, 3),
                                                plain(u"ExchName", FT::String, 16)})
                         .uniqueKey("Primary", {QStringLiteral("MSTID")})
                         .primaryOrder({QStringLiteral("MSTID")})
                         .build());
    return tables;
}

QString quoted(const QString& identifier) {
    return QChar(u'"') + identifier + QChar(u'"');
}

QString columnList(const TableDef& table, const std::vector<int>& keys) {
    QStringList names;
    for (int key : keys)
        names << quoted(table.fields[static_cast<std::size_t>(key)].name);
    return names.join(QChar(u','));
}

QString sqlType(const FieldDef& field) {
    switch (field.type) {
    case FT::Float:
        return QStringLiteral("REAL");
    case FT::Date:
    case FT::Time:
    case FT::String:
        return QStringLiteral("TEXT");
    default:
        return QStringLiteral("INTEGER");
    }
}

} // namespace

int TableDef::fieldPosition(const QString& fieldName) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName)
            return static_cast<int>(i);
    }
    return -1;
}

const std::vector<TableDef>& traxelTables() {
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const TableDef* findTableDef(const QString& tableName) {
    for (const TableDef& table : traxelTables()) {
        if (table.name == tableName)
            return &table;
    }
    return nullptr;
}

QString sqlIndexName(const QString& table, const QString& indexName) {
    return table + QStringLiteral("_") + indexName;
}

std::vector<QString> schemaStatements() {
    std::vector<QString> statements;
    for (const TableDef& table : traxelTables()) {
        QStringList columns;
        for (int i = 0; i < table.storedCount; ++i) {
            const FieldDef& field = table.fields[static_cast<std::size_t>(i)];
            QString column = quoted(field.name) + QChar(u' ');
            if (i == table.autoIncField)
                column += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            else
                column += sqlType(field);
            if (i != table.autoIncField &&
                std::find(table.required.begin(), table.required.end(), i) != table.required.end())
                column += QStringLiteral(" NOT NULL");
            columns << column;
        }
        statements.push_back(QStringLiteral("CREATE TABLE ") + quoted(table.name) +
                             QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                             QStringLiteral(")"));
        for (const IndexDef& index : table.indexes) {
            statements.push_back(
                QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) +
                QStringLiteral("INDEX ") + quoted(index.sqlName) + QStringLiteral(" ON ") +
                quoted(table.name) + QStringLiteral(" (") + columnList(table, index.keys) +
                QStringLiteral(")"));
        }
    }
    return statements;
}

} // namespace traxel
