#pragma once
// What a benchmark of the program's windows starts with: the time zone as the program sets it
// (app/main.cpp: the zone file read once, not per date-time), the application, the port of the
// server scripts/bench.sh started, and a program folder of its own with the context a window is
// handed.

#include "benchsupport.h"
#include "common/context.h"

#include <QApplication>
#include <QTemporaryDir>

namespace bench {

struct Program {
    struct TimeZone {
        TimeZone() {
            if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
        }
    } timeZone;
    QApplication app;
    const int port = serverPort(); // 0 (with a message) when scripts/bench.sh did not start it
    QTemporaryDir dir;
    AppContext context;

    Program(int &argc, char **argv, const QString &workstation, const QString &centre = QString())
        : app(argc, argv), context(dir.path() + QLatin1Char('/')) {
        context.CisloPC = workstation;
        if (!centre.isEmpty()) context.Stredisko = centre;
    }
};

} // namespace bench
