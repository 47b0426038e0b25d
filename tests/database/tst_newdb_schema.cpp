// What a store made by the creation script contains: tables, keys,
// generators, indexes, exceptions, procedures, triggers and the rows it
// starts with.

#include "support/NewStore.h"

#include "db/fb/FbError.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Shared by the tests of this file: they only read.
NewStore& store()
{
    // Built once, on first use, and kept for every test here; tests that change generators or need
    // a bare store make their own.
    static NewStore s;
    return s;
}

// A column as a declaration: "KOL NUMERIC(15,4)", "LGROUP INTEGER DEFAULT 0 NOT NULL".
QString columnText(const QStringList& r)
{
    // r: name, type, sub type, scale, length, segment, not null, default
    const int type = r[1].toInt();
    // Type codes give the SQL names used in the expected lists; an unknown code shows as "type N".
    // For r = KOL, 27, sub type, -4, ... the text is "KOL NUMERIC(15,4)".
    QString text = r[0] + QLatin1Char(' ');
    switch (type) {
    case 8:
        text += QStringLiteral("INTEGER");
        break;
    case 27:
        // The scale is stored negative, so -4 gives 4; every NUMERIC is written with precision 15.
        text += QStringLiteral("NUMERIC(15,%1)").arg(-r[3].toInt());
        break;
    case 35:
        text += QStringLiteral("DATE");
        break;
    case 37:
        text += QStringLiteral("VARCHAR(%1)").arg(r[4]);
        break;
    case 261:
        // Sub type and segment length: ETC of OPER reads "BLOB SUB_TYPE 1 SEGMENT SIZE 80".
        text += QStringLiteral("BLOB SUB_TYPE %1 SEGMENT SIZE %2").arg(r[2], r[5]);
        break;
    default:
        text += QStringLiteral("type %1").arg(type);
    }
    // The default source is appended before NOT NULL, so LGROUP reads "LGROUP INTEGER DEFAULT 0
    // NOT NULL".
    if (!r[7].isEmpty())
        text += QLatin1Char(' ') + r[7].trimmed();
    // Only the flag "1" counts; an empty or 0 flag adds nothing.
    if (r[6] == QLatin1String("1"))
        text += QStringLiteral(" NOT NULL");
    return text;
}

} // namespace

TEST(NewDbSchema, DatabaseIsDialectOneInWin1251)
{
    EXPECT_EQ(store().scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE"), "1");
    // The database's default character set; the count below checks each user text column and text
    // blob, and IS DISTINCT FROM also counts a column with no character set.
    EXPECT_EQ(store().scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "WIN1251");
    // Every text column and text blob is in WIN1251.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF"
                             " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                             " WHERE RF.RDB$SYSTEM_FLAG = 0"
                             " AND (F.RDB$FIELD_TYPE = 37 OR (F.RDB$FIELD_TYPE = 261 AND F.RDB$FIELD_SUB_TYPE = 1))"
                             " AND F.RDB$CHARACTER_SET_ID IS DISTINCT FROM 52"),
              "0");
}

TEST(NewDbSchema, TablesHaveTheirColumns)
{
    // Columns per table, in field-position order, as columnText writes them.
    const QMap<QString, QStringList> expected = {
        {"OPER",
         {"PRKEY INTEGER NOT NULL", "TYP INTEGER", "NUM VARCHAR(20)", "DAT1 DATE", "DAT2 DATE", "DAT3 DATE", "LPART INTEGER",
          "SUCH NUMERIC(15,2)", "SPROD NUMERIC(15,2)", "ETC BLOB SUB_TYPE 1 SEGMENT SIZE 80", "SUM1 NUMERIC(15,2)",
          "INT1 INTEGER", "INT2 INTEGER", "PURP1 VARCHAR(100)", "LREASON INTEGER", "SUM2 NUMERIC(15,2)", "LINK1 INTEGER",
          "SUM3 NUMERIC(15,2)", "ARC INTEGER"}},
        {"DETAIL",
         {"PRKEY INTEGER NOT NULL", "LKOP INTEGER", "TVR INTEGER", "KOL NUMERIC(15,4)", "UCH NUMERIC(15,4)", "PERC NUMERIC(15,4)",
          "PROD NUMERIC(15,4)", "INT1 INTEGER", "KOL2 NUMERIC(15,4)"}},
        {"KARTS", {"PRKEY INTEGER NOT NULL", "TVR INTEGER", "KOL NUMERIC(15,4)", "PROD NUMERIC(15,4)"}},
        {"TVR",
         {"PRKEY INTEGER NOT NULL", "LNAM VARCHAR(255)", "EI VARCHAR(8)", "ETC BLOB SUB_TYPE 0 SEGMENT SIZE 80", "TYP INTEGER",
          "KOL NUMERIC(15,4)", "UCH NUMERIC(15,4)", "PROD NUMERIC(15,4)", "BARCODE VARCHAR(100)",
          "LGROUP INTEGER DEFAULT 0 NOT NULL", "USLUG INTEGER DEFAULT 0", "MINUS INTEGER DEFAULT 0", "KVED VARCHAR(20)"}},
        {"PARTS",
         {"PRKEY INTEGER NOT NULL", "TYP INTEGER", "LNAM VARCHAR(255)", "CITY VARCHAR(100)", "TEL VARCHAR(20)",
          "FDIR VARCHAR(35)", "ETC BLOB SUB_TYPE 1 SEGMENT SIZE 80", "INCITY VARCHAR(100)", "INBANK VARCHAR(100)",
          "MFO VARCHAR(50)", "RS VARCHAR(50)", "ID VARCHAR(50)", "INDN VARCHAR(50)", "ADDRESS VARCHAR(100)", "NUMS VARCHAR(20)",
          "BUFFERID VARCHAR(50)", "KORS VARCHAR(50)", "KPP VARCHAR(50)", "EBUFFERID VARCHAR(50)"}},
        {"HISTORY",
         {"PRKEY INTEGER NOT NULL", "TYP INTEGER", "LDOC INTEGER", "DAT DATE", "LUSER INTEGER", "NUM VARCHAR(20)", "DAT1 DATE",
          "SUCH NUMERIC(15,4)", "SPROD NUMERIC(15,4)", "SUM1 NUMERIC(15,4)"}},
        {"USERS",
         {"PRKEY INTEGER NOT NULL", "LNAM VARCHAR(50)", "PASSW BLOB SUB_TYPE 0 SEGMENT SIZE 80", "ISADMIN INTEGER",
          "DATA1 BLOB SUB_TYPE 0 SEGMENT SIZE 80", "DATA2 BLOB SUB_TYPE 0 SEGMENT SIZE 80"}},
        // The users as the clients' login reads them: no password hashes.
        {"USERS_LIST",
         {"PRKEY INTEGER", "LNAM VARCHAR(50)", "ISADMIN INTEGER", "DATA1 BLOB SUB_TYPE 0 SEGMENT SIZE 80",
          "DATA2 BLOB SUB_TYPE 0 SEGMENT SIZE 80", "PASSW VARCHAR(1)", "PASSWSALT VARCHAR(200)"}},
        {"CALC_DETAIL",
         {"PRKEY INTEGER NOT NULL", "TVR INTEGER", "KOL NUMERIC(15,4)", "UCH NUMERIC(15,4)", "LKOP INTEGER NOT NULL"}},
        {"IMPTVR", {"PRKEY INTEGER NOT NULL", "LNAM VARCHAR(255)", "EI VARCHAR(8)", "TVR INTEGER", "LPART INTEGER"}},
        {"REASONS",
         {"PRKEY INTEGER NOT NULL", "TYP INTEGER NOT NULL", "REASON VARCHAR(100)", "CANDELETE INTEGER DEFAULT 1 NOT NULL",
          "FEXPENCE INTEGER"}},
        {"OPTIONS", {"PRKEY INTEGER NOT NULL", "VAL VARCHAR(100) NOT NULL"}},
        {"PRINTFORMS",
         {"PRKEY INTEGER NOT NULL", "LTYP INTEGER", "NAME VARCHAR(100)",
          // Binary: the templates are documents, stored byte for byte.
          "DATA BLOB SUB_TYPE 0 SEGMENT SIZE 80", "EXT VARCHAR(10)"}},
        {"GROUPS", {"PRKEY INTEGER NOT NULL", "LNAM VARCHAR(50)"}},
        {"PRICES",
         {"PRKEY INTEGER NOT NULL", "LTVR INTEGER", "PROD NUMERIC(15,4)", "KOL NUMERIC(15,4)", "PERC NUMERIC(15,4)",
          "UCH NUMERIC(15,4)", "SUPP VARCHAR(100)", "SUPNM VARCHAR(100)", "GONELINK INTEGER", "SIGN INTEGER"}},
    };

    QMap<QString, QStringList> actual;
    // Columns come in columnText's order after the table name; COALESCE takes the column's own
    // null flag and default, else the domain's.
    const auto columns
        = store().rows("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE,"
                       " F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH,"
                       " COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG), COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE)"
                       " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                       " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                       " WHERE R.RDB$SYSTEM_FLAG = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
    for (const QStringList& c : columns)
        actual[c[0]].append(columnText(c.mid(1)));

    // Comparing keys first reports an extra or missing table before the per-table lists.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(NewDbSchema, EveryTableHasItsPrimaryKeyOnPrkey)
{
    const QList<QStringList> expected = {
        {"CALC_DETAIL", "CALC_DETAIL_PK1"},
        {"DETAIL", "DETAIL_PK1"},
        {"GROUPS", "GROUPS_PK"},
        {"HISTORY", "HISTORY_PK1"},
        {"IMPTVR", "IMPTVR_PK1"},
        {"KARTS", "KARTS_PK1"},
        {"OPER", "OPER_PK1"},
        {"OPTIONS", "OPTIONS_PK1"},
        {"PARTS", "PARTS_PK1"},
        {"PRICES", "PRICES_PK1"},
        {"PRINTFORMS", "PRINTFORMS_PK"},
        {"REASONS", "REASONS_PK1"},
        {"TVR", "TVR_PK1"},
        {"USERS", "USERS_PK1"},
    };
    // Only primary keys whose index has a single segment on PRKEY qualify, so a key on more or
    // other columns drops its table from the list.
    EXPECT_EQ(store().rows("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$CONSTRAINT_NAME)"
                           " FROM RDB$RELATION_CONSTRAINTS C"
                           " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
                           " WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND TRIM(S.RDB$FIELD_NAME) = 'PRKEY'"
                           " AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS X WHERE X.RDB$INDEX_NAME = C.RDB$INDEX_NAME) = 1"
                           " ORDER BY 1"),
              expected);
    // No foreign keys: the triggers keep the references.
    EXPECT_EQ(store().scalar("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"), "0");
}

TEST(NewDbSchema, OneStockCardPerGoods)
{
    // KARTS has exactly one unique constraint, and it is on TVR alone.
    EXPECT_EQ(store().rows("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(S.RDB$FIELD_NAME)"
                           " FROM RDB$RELATION_CONSTRAINTS C"
                           " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
                           " WHERE C.RDB$CONSTRAINT_TYPE = 'UNIQUE' AND C.RDB$RELATION_NAME = 'KARTS'"),
              (QList<QStringList>{{"KARTS_TVR_UNQ", "TVR"}}));
}

TEST(NewDbSchema, SecondaryIndexes)
{
    const QList<QStringList> expected = {
        {"CALC_DETAIL_IDX_LKOP", "CALC_DETAIL", "LKOP"},
        {"DETAIL_IDX_INT1", "DETAIL", "INT1"},
        {"DETAIL_LKOPTVR", "DETAIL", "LKOP,TVR"},
        {"DETAIL_TVR", "DETAIL", "TVR"},
        {"KARTS_TVRIDX", "KARTS", "TVR"},
        {"OPER_DAT1_DESC", "OPER", "DAT1"},
        {"OPER_DAT1_PRKEY_DESC", "OPER", "DAT1,PRKEY"},
        {"OPER_LINK1", "OPER", "LINK1"},
        {"OPER_LPART_DAT1_PRKEY_DESC", "OPER", "LPART,DAT1,PRKEY"},
        {"OPER_TYPIDX", "OPER", "TYP,DAT1"},
        {"OPER_TYP_DAT1_PRKEY_DESC", "OPER", "TYP,DAT1,PRKEY"},
        {"PRICES_LTVRIDX", "PRICES", "LTVR"},
        {"TVR_BARCODE", "TVR", "BARCODE"},
        {"TVR_IDX_LGROUP", "TVR", "LGROUP"},
        {"TVR_LNAM_EI", "TVR", "LNAM,EI"},
        {"TVR_TYPIDX", "TVR", "TYP"},
    };
    QList<QStringList> actual;
    // Indexes behind constraints are left out, leaving the secondary ones; NULL unique flag and
    // index type read as 0.
    const auto indexes = store().rows("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0),"
                                      " COALESCE(I.RDB$INDEX_TYPE, 0)"
                                      " FROM RDB$INDICES I JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME"
                                      " WHERE R.RDB$SYSTEM_FLAG = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C"
                                      "   WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"
                                      " ORDER BY 1");
    for (const QStringList& i : indexes) {
        EXPECT_EQ(i[2], "0") << "unique " << i[0].toStdString();
        // Only the journals' date indexes run newest first.
        EXPECT_EQ(i[3], i[0].startsWith("OPER_") && i[0].endsWith("_DESC") ? "1" : "0") << "descending " << i[0].toStdString();
        QStringList fields;
        // Segments in position order, joined with commas: "LPART,DAT1,PRKEY".
        for (const QStringList& s : store().rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS"
                                                                " WHERE RDB$INDEX_NAME = '%1' ORDER BY RDB$FIELD_POSITION")
                                                     .arg(i[0])))
            fields.append(s[0]);
        actual.append({i[0], i[1], fields.join(QLatin1Char(','))});
    }
    EXPECT_EQ(actual, expected);
}

TEST(NewDbSchema, GeneratorsStartWhereTheFixedRowsEnd)
{
    // generator, value after creation
    const QList<QStringList> expected = {
        {"CALC_DETAIL_PRKEY_GEN", "0"}, {"DETAIL_BACK_PRKEY_GEN", "-100"}, {"DETAIL_PRKEY_GEN", "0"},
        {"GROUPS_PRKEY_GEN", "10000"},  {"HISTORY_PRKEY_GEN", "0"},        {"IMPTVR_PRKEY_GEN", "0"},
        {"KARTS_PRKEY_GEN", "0"},       {"OPER_PRKEY_GEN", "0"},           {"PARTS_PRKEY_GEN", "100"},
        {"PRICES_PRKEY_GEN", "0"},      {"PRINTFORMS_PRKEY_GEN", "1000"},  {"REASONS_PRKEY_GEN", "1000"},
        {"TVR_PRKEY_GEN", "0"},         {"USERS_PRKEY_GEN", "10000"},
    };
    QList<QStringList> actual;
    // GEN_ID with step 0 reads a generator without moving it, so the shared store is left as it
    // was.
    for (const QStringList& g : store().rows("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"
                                             " WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"))
        actual.append({g[0], store().scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(g[0]))});
    EXPECT_EQ(actual, expected);
}

TEST(NewDbSchema, NewKeysStartAboveTheReservedOnes)
{
    // table, first key taken the way the program takes keys
    const QList<std::pair<QString, QString>> cases = {
        {"PARTS", "101"},       {"USERS", "10001"}, {"REASONS", "1001"}, {"GROUPS", "10001"},
        {"PRINTFORMS", "1001"}, {"OPER", "1"},      {"TVR", "1"},        {"DETAIL", "1"},
    };
    // GEN_ID with step 1 moves generators, so a fresh store keeps the shared one unchanged; PARTS
    // at 100 gives 101, USERS at 10000 gives 10001.
    NewStore fresh;
    for (const auto& [table, key] : cases)
        EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT GEN_ID(%1_PRKEY_GEN, 1) FROM RDB$DATABASE").arg(table)), key)
            << table.toStdString();
    // Temporary print lines count down from -101.
    EXPECT_EQ(fresh.scalar("SELECT GEN_ID(DETAIL_BACK_PRKEY_GEN, -1) FROM RDB$DATABASE"), "-101");
}

TEST(NewDbSchema, ExceptionsCarryTheirMessagesByteForByte)
{
    const QList<QStringList> expected = {
        {"E_CANTDELETEREASON", "Этот тип платежа удалять нельзя!"},
        {"E_DELETE_DEFAULT_GROUP", "Нельзя удалить группу по умолчанию!"},
        {"E_DELETE_LASTADMIN", "Невозмoжно удалить последнего администратора!"},
        {"E_DELETE_LASTUSER", "Невозмoжно удалить последнего пользователя!"},
        {"E_DOCISPAYED", "Нельзя удалить этот документ. Он оплачен. Сначала отмените оплату."},
        {"E_EDIT_LASTADMIN", "В базе данных должен быть хотя бы один администратор!"},
        {"E_GROUP_NOT_EMPTY", "В группе содрежатся товары!"},
        {"E_NOQUANT", "Заявленного количества товара нет на складе!"},
        {"E_NOT_ADMIN", "Изменять пользователей и их права может только администратор программы."},
        {"E_PARTINUSE", "Фирма используется в документах!"},
        {"E_REASONINUSE", "Нельзя удалить даный тип платежа! Он используется в документах!"},
        {"E_TVRINUSE", "Товар используется в документах!"},
        {"E_TVR_INCALCULATION", "Это наименование используется в справочнике калькуляции!"},
        {"E_USERINUSE", "Вы не можете удалить данного пользователя. Он используется в истории."},
        {"E_USER_PROOF", "Неверный пароль пользователя программы."},
    };
    // Messages are compared as stored, ordered by name.
    const auto actual = store().rows("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS ORDER BY 1");
    EXPECT_EQ(actual, expected);
    // The first word of the two "last" messages has a Latin "o" where a Cyrillic one would be expected.
    const QByteArray firstWord("\xD0\x9D\xD0\xB5\xD0\xB2\xD0\xBE\xD0\xB7\xD0\xBC"
                               "o"
                               "\xD0\xB6\xD0\xBD\xD0\xBE ");
    // The byte check pins which letter the stored message holds, which the text comparison above
    // does not make visible.
    for (const QStringList& e : actual) {
        if (e[0] == QLatin1String("E_DELETE_LASTADMIN") || e[0] == QLatin1String("E_DELETE_LASTUSER")) {
            EXPECT_TRUE(e[1].toUtf8().startsWith(firstWord)) << e[0].toStdString();
        }
    }
}

TEST(NewDbSchema, ProceduresWithTheirParameters)
{
    // procedure, "in:" or "out:" parameters in order
    const QMap<QString, QString> expected = {
        {"CHANGE_KART", "in: ITVR IDELTA IPROD"},
        {"CHANGE_KART_MINUS", "in: ITVR IDELTA IPROD"},
        {"FRMDEMAND_SEL",
         "in: IOPERINCOMETYP IOPERISSUETYP IOPERPRODTYP IOPERORDERTYP ISDAT IEDAT out: OVTPRKEY "
         "OVTLNAM OVTEI OVTBARCODE OVTTYP OVTETC OKKOL OUCH OUCH2 OAVGSELL OORDER"},
        {"FRMDEMAND_SEL_ALL",
         "in: IOPERINCOMETYP IOPERISSUETYP IOPERPRODTYP IOPERORDERTYP ISDAT IEDAT out: OVTPRKEY "
         "OVTLNAM OVTEI OVTBARCODE OVTTYP OVTETC OKKOL OUCH OUCH2 OAVGSELL OORDER"},
        {"FRMDEMAND_SEL_ANY",
         "in: IOPERINCOMETYP IOPERISSUETYP IOPERPRODTYP IOPERORDERTYP ISDAT IEDAT out: OVTPRKEY "
         "OVTLNAM OVTEI OVTBARCODE OVTTYP OVTETC OKKOL OUCH OUCH2 OAVGSELL OORDER"},
        {"FRMDEMAND_SEL_GROUP",
         "in: IOPERINCOMETYP IOPERISSUETYP IOPERPRODTYP IOPERORDERTYP ISDAT IEDAT ILGOURP out: "
         "OVTPRKEY OVTLNAM OVTEI OVTBARCODE OVTTYP OVTETC OKKOL OUCH OUCH2 OAVGSELL OORDER"},
        {"FRMDEMAND_SEL_PART",
         "in: IOPERINCOMETYP IOPERISSUETYP IOPERPRODTYP IOPERORDERTYP ISDAT IEDAT ILPART out: "
         "OVTPRKEY OVTLNAM OVTEI OVTBARCODE OVTTYP OVTETC OKKOL OUCH OUCH2 OAVGSELL OORDER"},
        {"FRMISSUEBROWSER_SEL",
         "in: ITYP ISDAT IEDAT IPREPAYTYP out: OOPRKEY OOTYP OONUM OODAT1 OODAT2 OODAT3 "
         "OOLPART OOSUCH OOSPROD OOETC OOSUM1 OPLNAM"},
        {"INS_TVR_SPIS", "in: ITVR IMINNEEDKOL_MATERIAL IMINPRODUCEDKOL_ARTICLE IKOL_ARTICLE IOPSPIS IDETIZD"},
        {"ROUND", "in: OLD OPTIONSPRKEY out: NEW"},
        {"ROUND_KOL", "in: OLD out: NEW"},
        {"ROUND_N2", "in: OLD out: NEW"},
        {"ROUND_N3", "in: OLD out: NEW"},
        {"ROUND_N4", "in: OLD out: NEW"},
        {"ROUND_PERC", "in: OLD out: NEW"},
        {"ROUND_PROD", "in: OLD out: NEW"},
        {"ROUND_UCH", "in: OLD out: NEW"},
        {"TFRMDEMAND_DOCSEL", "in: IORDER ITVR out: OLPART OLNAM OKOL"},
        {"UCH_CARD", "in: ITVR out: RPRKEY RPROD RKOL"},
        {"USER_ADMIN_CHECK", "in: IADMIN IPROOF"},
        {"USER_CHECK", "in: IKEY IPROOF out: OK"},
        {"USER_DELETE", "in: IADMIN IADMINPROOF IKEY"},
        {"USER_SETTINGS_WRITE", "in: IKEY IPROOF IWRITE IDATA1"},
        {"USER_WRITE", "in: IADMIN IADMINPROOF IOLDKEY IKEY ILNAM IPASSW IISADMIN IDATA2"},
    };
    QMap<QString, QString> actual;
    // Parameter type 0 is an input, any other an output; ordering by type puts inputs first, so
    // each label appears once. ROUND gives "in: OLD OPTIONSPRKEY out: NEW"; a procedure without
    // parameters gets an empty text.
    for (const QStringList& p : store().rows("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES ORDER BY 1")) {
        QString text;
        // -1 matches no type, so the first parameter always opens with its label.
        int lastKind = -1;
        for (const QStringList& a :
             store().rows(QStringLiteral("SELECT RDB$PARAMETER_TYPE, TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS"
                                         " WHERE RDB$PROCEDURE_NAME = '%1' ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER")
                              .arg(p[0]))) {
            const int kind = a[0].toInt();
            if (kind != lastKind)
                text += (text.isEmpty() ? "" : " ") + QString(kind == 0 ? "in:" : "out:");
            lastKind = kind;
            text += QLatin1Char(' ') + a[1];
        }
        actual[p[0]] = text;
    }
    EXPECT_EQ(actual, expected);
}

TEST(NewDbSchema, TriggersAtTheirPositions)
{
    // trigger, table, event, position
    const QList<QStringList> expected = {
        {"CALC_DETAIL_BI_00", "CALC_DETAIL", "before insert", "0"},
        {"CALC_DETAIL_BU_00", "CALC_DETAIL", "before update", "0"},
        {"DETAIL_BD_01", "DETAIL", "before delete", "1"},
        {"DETAIL_BD_02", "DETAIL", "before delete", "2"},
        {"DETAIL_BI_00", "DETAIL", "before insert", "0"},
        {"DETAIL_BI_01", "DETAIL", "before insert", "1"},
        {"DETAIL_BI_02", "DETAIL", "before insert", "2"},
        {"DETAIL_BU_00", "DETAIL", "before update", "0"},
        {"DETAIL_BU_01", "DETAIL", "before update", "1"},
        {"DETAIL_BU_02", "DETAIL", "before update", "2"},
        {"GROUPS_BD_00", "GROUPS", "before delete", "0"},
        {"KARTS_BI_00", "KARTS", "before insert", "0"},
        {"KARTS_BU_00", "KARTS", "before update", "0"},
        {"OPER_AU_01", "OPER", "after update", "1"},
        {"OPER_BD_01", "OPER", "before delete", "1"},
        {"OPER_BD_02", "OPER", "before delete", "2"},
        {"OPER_BD_03", "OPER", "before delete", "3"},
        {"OPER_BI_00", "OPER", "before insert", "0"},
        {"OPER_BU_00", "OPER", "before update", "0"},
        {"PARTS_BD_01", "PARTS", "before delete", "1"},
        {"PRICES_BI_00", "PRICES", "before insert", "0"},
        {"PRICES_BU_00", "PRICES", "before update", "0"},
        {"REASONS_BD_00", "REASONS", "before delete", "0"},
        {"REASONS_BD_01", "REASONS", "before delete", "1"},
        {"TVR_BD_01", "TVR", "before delete", "1"},
        {"TVR_BD_02", "TVR", "before delete", "2"},
        {"TVR_BI_00", "TVR", "before insert", "0"},
        {"TVR_BU_00", "TVR", "before update", "0"},
        {"USERS_BD_00", "USERS", "before delete", "0"},
        {"USERS_BU_00", "USERS", "before update", "0"},
    };
    // Indexed by trigger type: 1 before insert up to 6 after delete; any other type keeps its raw
    // number.
    const QStringList events
        = {"", "before insert", "after insert", "before update", "after update", "before delete", "after delete"};
    QList<QStringList> actual;
    for (const QStringList& t : store().rows("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME),"
                                             " RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0)"
                                             " FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) {
        const int type = t[2].toInt();
        // Each trigger must be active.
        EXPECT_EQ(t[4], "0") << "inactive " << t[0].toStdString();
        actual.append({t[0], t[1], type > 0 && type < events.size() ? events[type] : t[2], t[3]});
    }
    EXPECT_EQ(actual, expected);
}

// The PARTS query glues ten text columns into one field, so "~~~~~~~~~~" means all ten NULL and an
// empty field means all ten empty.
TEST(NewDbSchema, FixedRows)
{
    // Text columns read as '~' when NULL, to tell them from empty texts.
    EXPECT_EQ(store().rows("SELECT PRKEY, COALESCE(TYP, -1), COALESCE(LNAM, '~'), COALESCE(CITY, '~'),"
                           " COALESCE(TEL, '~') || COALESCE(FDIR, '~') || COALESCE(INCITY, '~') || COALESCE(INBANK, '~')"
                           " || COALESCE(MFO, '~') || COALESCE(RS, '~') || COALESCE(ID, '~') || COALESCE(INDN, '~')"
                           " || COALESCE(ADDRESS, '~') || COALESCE(NUMS, '~'),"
                           " IIF(ETC IS NULL, 'NULL', 'set')"
                           " FROM PARTS ORDER BY PRKEY"),
              (QList<QStringList>{
                  {"-4", "0", "", "empty part", "~~~~~~~~~~", "NULL"},
                  {"-3", "1", "Услуги", "", "", "NULL"},
                  {"-2", "2", "Покупка за наличные (чеки)", "", "", "NULL"},
                  {"0", "-1", "Владелец", "~", "~~~~~~~~~~", "set"}, // ETC: the program's named options
                  {"2", "1", "Инвентаризация", "~", "~~~~~~~~~~", "NULL"},
                  {"3", "1", "Переоценка", "~", "~~~~~~~~~~", "NULL"},
                  {"4", "1", "С другого склада", "~", "~~~~~~~~~~", "NULL"},
                  {"5", "2", "Акт списания", "~", "~~~~~~~~~~", "NULL"},
                  {"6", "2", "Переоценка", "~", "~~~~~~~~~~", "NULL"},
                  {"7", "2", "На другой склад", "~", "~~~~~~~~~~", "NULL"},
              }));
    // One administrator, with no password or settings data yet.
    EXPECT_EQ(store().rows("SELECT PRKEY, LNAM, ISADMIN, IIF(PASSW IS NULL AND DATA1 IS NULL AND DATA2 IS NULL, 'NULL',"
                           " 'set') FROM USERS"),
              (QList<QStringList>{{"1", "Администратор", "1", "NULL"}}));
    // Both reasons may not be deleted; FEXPENCE is NULL, read as -1.
    EXPECT_EQ(store().rows("SELECT PRKEY, TYP, REASON, CANDELETE, COALESCE(FEXPENCE, -1) FROM REASONS ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "2", "Оплата поставщику", "0", "-1"}, {"2", "1", "Оплата продажи", "0", "-1"}}));
    EXPECT_EQ(store().rows("SELECT PRKEY, LNAM FROM GROUPS"), (QList<QStringList>{{"0", "По умолчанию"}}));
    // Nothing else: documents, goods and templates come later.
    for (const char* table : {"OPER", "DETAIL", "KARTS", "TVR", "HISTORY", "CALC_DETAIL", "IMPTVR", "PRINTFORMS", "PRICES"})
        EXPECT_EQ(store().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), "0") << table;
}

TEST(NewDbSchema, RoundingOptionsStartEmptyUntilTheProgramSetsThem)
{
    // ScriptOnly runs only the creation script: the four OPTIONS rows hold empty values and the
    // owner's ETC is NULL.
    NewStore bare{NewStore::ScriptOnly{}};
    EXPECT_EQ(bare.rows("SELECT PRKEY, VAL FROM OPTIONS ORDER BY PRKEY"),
              (QList<QStringList>{{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}}));
    EXPECT_EQ(bare.scalar("SELECT IIF(ETC IS NULL, 'NULL', 'set') FROM PARTS WHERE PRKEY = 0"), "NULL");
    // Without a rounding code nothing rounded can be stored.
    EXPECT_NO_THROW(bare.exec("INSERT INTO TVR (PRKEY, LNAM) VALUES (1, 'Без округления')")) << "a NULL needs no rounding code";
    // Storing a price before the options are set fails with an engine error.
    EXPECT_THROW(bare.exec("INSERT INTO TVR (PRKEY, LNAM, PROD) VALUES (2, 'Цена', 1.5)"), fb::Error);

    // The shared store, made the usual way, has all four options set.
    EXPECT_EQ(store().rows("SELECT PRKEY, VAL FROM OPTIONS ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "1"}, {"2", "3"}, {"3", "1"}, {"4", "1"}}));
}
