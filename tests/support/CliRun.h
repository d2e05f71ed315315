#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace traxel::test {

// How a test runs traxel-cli beyond its arguments.
struct CliSetting {
    QString workingFolder; // empty: the test's own
    QString outputFile;    // where standard output goes instead of the test
    std::optional<QProcessEnvironment> environment;
};

// What traxel-cli did: its exit code (-1 when it crashed or did not end) and what it
// printed.
struct CliBytes {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the traxel-cli built with the tests as a user runs it, for two minutes at most.
CliBytes runCliBytes(const QStringList& args, const CliSetting& setting = {});

// The same, with what it printed read as UTF-8 text.
struct CliText {
    int exitCode = -1;
    QString out;
    QString err;
};
CliText runCliText(const QStringList& args, const CliSetting& setting = {});

} // namespace traxel::test
