#pragma once

#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A bound database with the label tables emptied, a recorder answering the
// operator's messages, a station name and a scratch folder for printer ports.
class LabelTest : public ::testing::Test {
protected:
    LabelTest();

    // A layout of the new kind; a null template column is written as null.
    void insertLayout(int id, const QString &sql, const QString &zpl203, const QString &zpl300 = QString(),
                      const QString &zpl600 = QString());
    // Times a layout's use was recorded.
    int usesOf(int id);
    QString port(const QString &name = QStringLiteral("printer.out")) const;
    QByteArray read(const QString &name = QStringLiteral("printer.out")) const;
    QStringList messages() const;

    BoundDataModule dataModule;
    testsupport::Connection fixture;
    DialogRecorder recorder;
    QTemporaryDir folder;
};

// The raw label sink of tools/, listening on a free loopback port.
class LabelSink {
public:
    LabelSink();
    ~LabelSink();
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }
    // Waits until the sink has written that many jobs (false if it never
    // does), then returns everything received so far.
    QByteArray waitForJobs(int jobs);
    QByteArray received() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    int m_jobs = 0;
};
