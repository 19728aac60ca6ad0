// The independent readers the export tests check files with: a tool's
// standard output, and an XPath value of one part of a zip document (unzip,
// xmllint).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The tool's standard output, trimmed; fails the test when the tool fails.
inline QString RunTool(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline QString XPath(const QString& document, const QString& part, const QString& expression)
{
    const QByteArray xml = RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), document, part}).toUtf8();
    return RunTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, QStringLiteral("-")}, xml);
}
