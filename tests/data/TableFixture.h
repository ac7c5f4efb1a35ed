#pragma once
// A temporary folder with a Cars database and an open TADOTable on it.

#include "ADOTable.h"
#include "DataSource.h"
#include "SqliteFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("cars.mdb")).toStdString();
        fixture::MakeCars(path_);
    }

    // Opens `table` on the fixture file ("Cars" unless given).
    std::unique_ptr<TADOTable> Open(const QString& table = QStringLiteral("Cars"))
    {
        auto t = std::make_unique<TADOTable>();
        t->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
                                   .arg(QString::fromStdString(path_)));
        t->SetTableName(table);
        t->Open();
        return t;
    }

    std::string Stored(const std::string& sql) const { return fixture::QueryValue(path_, sql); }

    QTemporaryDir dir_;
    std::string path_;
};
