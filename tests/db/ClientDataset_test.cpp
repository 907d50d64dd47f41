/*
 * Tests the copy of a query's rows that ClientDataset takes through a DataSetProvider: it follows
 * the query's parameter, can be edited without touching the query and stays closed after an error.
 * The fixture stores companies 1 to 4, and the query selects those from :minimo upwards.
 */
#include "SessionFixture.h"

#include "db/ClientDataset.h"
#include "db/DbError.h"

using db::ClientDataset;
using db::DataSetProvider;
using db::Query;

class ClientDatasetOnSuite : public test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        enableRoleAfterConnect();
        for (int code : {1, 2, 3, 4})
            db.insert(QStringLiteral("EMPRESA"),
                      {{QStringLiteral("CODIGO_EMPRESA"), code},
                       {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Empresa %1").arg(code)}});
        query.setSql({"SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KALDO_FIS.EMPRESA",
                      "WHERE CODIGO_EMPRESA >= :minimo ORDER BY CODIGO_EMPRESA"});
    }

    // Walks the copy from its first row to the end, so the cursor no longer stands on a row
    // afterwards.
    QList<int> codes()
    {
        QList<int> result;
        for (cds.first(); !cds.eof(); cds.next())
            result << cds.fieldByName(QStringLiteral("codigo_empresa")).asInteger();
        return result;
    }

    // Each object takes the address of the one before it, so this order also destroys the copy
    // first and the query last.
    Query query{&connection};
    DataSetProvider provider{&query};
    ClientDataset cds{&provider};
};

TEST_F(ClientDatasetOnSuite, CopiesRowsWithTheQuerysCurrentValues)
{
    query.setParamFloat(QStringLiteral("minimo"), 3);
    cds.open();
    EXPECT_EQ(codes(), QList<int>({3, 4}));
    EXPECT_EQ(cds.fieldNames(), QStringList({"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    EXPECT_FALSE(query.active()); // the provider closes what it opened

    query.setParamFloat(QStringLiteral("minimo"), 2);
    cds.close();
    cds.open();
    EXPECT_EQ(codes(), QList<int>({2, 3, 4}));
}

TEST_F(ClientDatasetOnSuite, EditsChangeOnlyTheCopy)
{
    query.setParamFloat(QStringLiteral("minimo"), 1);
    // Opened before the copy, the query stays open after it, unlike in the test above, and its
    // current row can be compared with the edited one.
    query.open();
    cds.open();
    EXPECT_TRUE(query.active());
    cds.edit();
    cds.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(QStringLiteral("Editada"));
    cds.post();
    EXPECT_EQ(cds.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Editada"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Empresa 1"));

    // Opening the copy again without close() reads the rows anew and drops the edit.
    cds.open();
    EXPECT_EQ(cds.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Empresa 1"));
}

TEST_F(ClientDatasetOnSuite, QueryErrorLeavesTheCopyClosed)
{
    EXPECT_THROW(cds.open(), db::DbError); // :minimo has no value
    EXPECT_FALSE(cds.active());
}

TEST(ClientDataset, WithoutProviderFails)
{
    ClientDataset cds;
    EXPECT_THROW(cds.open(), db::DbError);
    // A provider that has no query fails just as a missing provider does.
    DataSetProvider empty;
    cds.setProvider(&empty);
    EXPECT_THROW(cds.open(), db::DbError);
}
