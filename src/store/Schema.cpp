#include "store/Schema.h"

#include "store/Columns.h"

#include <QStringList>

namespace traxel {

namespace {

using FT = FieldType;
using FA = FieldAlignment;

FieldDef plain(const QString& name, FieldType type, int size = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

FieldDef shown(const QString& name, FieldType type, const char16_t* label, const char16_t* format,
               FieldAlignment alignment) {
    FieldDef f = plain(name, type);
    f.displayLabel = QString::fromUtf16(label);
    f.displayFormat = QString::fromUtf16(format);
    f.alignment = alignment;
    return f;
}

FieldDef hidden(const QString& name, FieldType type) {
    FieldDef f = plain(name, type);
    f.visible = false;
    return f;
}

FieldDef hourMinute(const QString& name) {
    FieldDef f = plain(name, FT::Time);
    f.displayFormat = QStringLiteral("hh:mm");
    return f;
}

FieldDef optional(FieldDef field) {
    field.mayBeEmpty = true;
    return field;
}

FieldDef lookup(const QString& name, FieldType resultType, int size) {
    FieldDef f = plain(name, FT::Lookup, size);
    f.lookupResultType = resultType;
    return f;
}

// Fills the derived parts of a table: field positions of the orders and keys.
class TableBuilder {
public:
    TableBuilder(const QString& name, std::vector<FieldDef> fields) {
        def_.name = name;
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
    TableBuilder& lookupField(const QString& field, const QString& keyField,
                              const QString& sourceTable, const QString& sourceKey,
                              const QString& resultField) {
        LookupDef l;
        l.field = def_.fieldPosition(field);
        l.keyField = def_.fieldPosition(keyField);
        l.sourceTable = sourceTable;
        l.sourceKey = sourceKey;
        l.resultField = resultField;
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
    using namespace col;
    std::vector<TableDef> tables;
    tables.push_back(
        TableBuilder(tbl::Meas,
                     {plain(MeasIdx, FT::AutoInc), plain(SeqNbr, FT::Integer),
                      plain(Date, FT::Date), optional(plain(StrDate, FT::Date)),
                      optional(plain(StrTime, FT::Time)), optional(plain(EndDate, FT::Date)),
                      optional(plain(EndTime, FT::Time)), plain(MSTID, FT::String, 3)})
            .uniqueKey("SeqNbr_Date_MSTID", key::Meas)
            .build());
    tables.push_back(
        TableBuilder(tbl::RecPrd,
                     {plain(RecPrdIdx, FT::AutoInc), plain(MeasIdx, FT::Integer),
                      plain(RecDate, FT::Date), hourMinute(StartRecTime), hourMinute(EndRecTime)})
            .uniqueKey("MeasIdx_RecDate_StartRecTime", key::RecPrd)
            .secondaryIndex(idx::Date, {RecDate, StartRecTime})
            .defaultIndex(idx::Date)
            .build());
    tables.push_back(
        TableBuilder(tbl::Objects,
                     {plain(ObjIdx, FT::AutoInc), plain(MeasIdx, FT::Integer),
                      plain(ObjID, FT::Integer), plain(OgOrInc, FT::Boolean),
                      lookup(TKGMnem, FT::String, 16), lookup(TrunksCfgd, FT::Integer, 0)})
            .uniqueKey("MeasIdx_ObjID", key::Objects)
            // Rows of one job in key order, for the filter by job.
            .secondaryIndex(idx::MeasIdx, {MeasIdx})
            // The order the graph and statistics windows read a job's trunk groups in.
            .secondaryIndex(idx::ObjectId, idx::ObjectIdFields)
            .lookupField(TKGMnem, ObjID, tbl::TKGMNEM, TkgID, TkgMnem)
            .lookupField(TrunksCfgd, ObjID, tbl::TKGMNEM, TkgID, TrunksCfgd)
            .build());

    tables.push_back(
        TableBuilder(tbl::OGData, {hidden(RecPrdIdx, FT::Integer), hidden(ObjIdx, FT::Integer),
                                   shown(StrOutTime, FT::Time, u"с...", u"hh:mm", FA::Center),
                                   shown(EndOutTime, FT::Time, u"по...", u"hh:mm", FA::Center),
                                   shown(AVLB, FT::Smallint, u"Линий", u"", FA::Center),
                                   shown(OCC, FT::Float, u"Зан-сть", u"0.##", FA::Default),
                                   shown(COCC, FT::Float, u"Разг.Зан.", u"0.##", FA::Center),
                                   shown(SEIZ, FT::Integer, u"Занятий", u"", FA::Center),
                                   shown(ANSW, FT::Integer, u"Ответов", u"", FA::Center),
                                   shown(THRSW, FT::Integer, u"Прокл.", u"", FA::Center),
                                   shown(CALLATT, FT::Integer, u"Попыток", u"", FA::Center),
                                   shown(CONG, FT::Integer, u"Пререгр.", u"", FA::Center),
                                   shown(OFFDATG, FT::Integer, u"Альтерн.", u"", FA::Center)})
            .uniqueKey("Primary", key::Data)
            .primaryOrder(key::Data)
            .build());
    tables.push_back(
        TableBuilder(tbl::INCData, {plain(RecPrdIdx, FT::Integer), plain(ObjIdx, FT::Integer),
                                    shown(StrOutTime, FT::Time, u"c...", u"hh:mm", FA::Default),
                                    shown(EndOutTime, FT::Time, u"по...", u"hh:mm", FA::Default),
                                    shown(AVLB, FT::Smallint, u"Линий", u"", FA::Default),
                                    shown(OCC, FT::Float, u"Зан-сть", u"0.##", FA::Default),
                                    shown(COCC, FT::Float, u"Разг.Зан.", u"0.##", FA::Default),
                                    shown(SEIZ, FT::Integer, u"Занятий", u"", FA::Default),
                                    shown(ANSW, FT::Integer, u"Ответов", u"", FA::Default)})
            .uniqueKey("Primary", key::Data)
            .primaryOrder(key::Data)
            .build());
    tables.push_back(
        TableBuilder(tbl::TKGMNEM, {plain(MSTID, FT::String, 3), plain(TkgID, FT::Integer),
                                    optional(plain(TkgMnem, FT::String, 16)),
                                    optional(plain(TrunksCfgd, FT::Integer))})
            .uniqueKey("Primary", key::TKGMNEM)
            .primaryOrder(key::TKGMNEM)
            // For the names looked up by id alone.
            .secondaryIndex(idx::TkgID, {TkgID})
            .build());
    tables.push_back(TableBuilder(tbl::ExchName, {plain(MSTID, FT::String, 3),
                                                  optional(plain(col::ExchName, FT::String, 16))})
                         .uniqueKey("Primary", key::ExchName)
                         .primaryOrder(key::ExchName)
                         .build());
    return tables;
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

int tableIndexOf(const TableDef& table) {
    return static_cast<int>(&table - traxelTables().data());
}

QString sqlIndexName(const QString& table, const QString& indexName) {
    return table + QStringLiteral("_") + indexName;
}

} // namespace traxel
