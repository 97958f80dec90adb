#include "archive/ArchiveError.h"
#include "archive/ArchiveTexts.h"
#include "measurement/MeasurementFile.h"

#include "../evaluation/PdfTools.h"
#include "ArchiveFiles.h"
#include "HeadlessRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ostrevik;
using namespace ostrevik::test;

namespace {

// The program as a separate process without a display, its default archive
// under a data folder of the test's own.
class ArchiveCommandLineTest : public ::testing::Test {
protected:
    ArchiveCommandLineTest() {
        QDir(dir.path()).mkpath(QStringLiteral("saison/anna"));
        writeSession(path(QStringLiteral("saison/anna/1.pvo")), QStringLiteral("Anna"),
                     QStringLiteral("01.09.2026"), {40, 50, 60});
        writeSession(path(QStringLiteral("saison/anna/2.pvo")), QStringLiteral("Anna"),
                     QStringLiteral("11.09.2026"), {46});
        writeSession(path(QStringLiteral("saison/anna/3.pvo")), QStringLiteral("Anna"),
                     QStringLiteral("21.09.2026"), {44});
        writeSession(path(QStringLiteral("saison/anna/4.pvo")), QStringLiteral("Anna"),
                     QStringLiteral("01.10.2026"), {38});
        writeSession(path(QStringLiteral("saison/ben.pvo")), QStringLiteral("Ben; B."),
                     QStringLiteral("05.09.2026"), {10});
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    Outcome run(const QStringList& args) {
        return runHeadless(
            QStringLiteral(OSTREVIK_BINARY), args, dir.path(), [this](QProcessEnvironment& env) {
                // Without a runtime folder: standard error stays the
                // program's own.
                env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
                env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
                env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("daten")));
            });
    }

    QTemporaryDir dir;
};

TEST_F(ArchiveCommandLineTest, ImportListAndProgressWithoutADisplay) {
    writeAll(path(QStringLiteral("saison/kaputt.pvo")), bytes({9, 0, 0, 0}));
    Outcome r = run({QStringLiteral("--archive-import"), QStringLiteral("saison")});
    EXPECT_EQ(r.exitCode, 1);  // one file refused
    EXPECT_TRUE(r.out.startsWith(
        QStringLiteral("5 aufgenommen, 0 aktualisiert, 0 unverändert, 1 abgelehnt\nabgelehnt: ")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("kaputt.pvo: Fehler beim laden der Datei")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("daten/Ostrevik/archiv.sqlite"))));

    QFile::remove(path(QStringLiteral("saison/kaputt.pvo")));
    r = run({QStringLiteral("--archive-import"), QStringLiteral("saison")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0 aufgenommen, 0 aktualisiert, 5 unverändert, 0 abgelehnt\n"));

    r = run({QStringLiteral("--archive-list")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Datum;Schütze;Datei;Druckpunktnahmen;Schüsse;Marken"));
    EXPECT_EQ(lines[1],
              QStringLiteral("01.09.2026;Anna;%1;3;3;")
                  .arg(QFileInfo(path(QStringLiteral("saison/anna/1.pvo"))).canonicalFilePath()));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("05.09.2026;\"Ben; B.\";")));
    r = run({QStringLiteral("--archive-list"), QStringLiteral("Anna")});
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 5);

    // The figures of the core, written as the take-up CSV writes numbers.
    r = run({QStringLiteral("--progress"), QStringLiteral("Anna"), QStringLiteral("p.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray csv = readAll(path(QStringLiteral("p.csv")));
    EXPECT_TRUE(csv.contains(";Schuss_ms;3;1000,0;503,2;1496,8\n"));
    EXPECT_TRUE(csv.contains("\nTrend;;Schuss_ms;4;-228,0;-364,6;-91,4\n"));

    r = run({QStringLiteral("--progress"), QStringLiteral("Anna"), QStringLiteral("q.csv"),
             QStringLiteral("--from"), QStringLiteral("05.09.2026"), QStringLiteral("--to"),
             QStringLiteral("30.09.2026")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readAll(path(QStringLiteral("q.csv"))).count('\n'), 1 + 2 * 10 + 10);
}

TEST_F(ArchiveCommandLineTest, SeasonReportAndWrongCalls) {
    const QString archive = path(QStringLiteral("eigenes.sqlite"));
    ASSERT_EQ(run({QStringLiteral("--archive"), archive, QStringLiteral("--archive-import"),
                   QStringLiteral("saison/anna")})
                  .exitCode,
              0);
    Outcome r = run({QStringLiteral("--season-report"), QStringLiteral("Anna"),
                     QStringLiteral("saison.pdf"), QStringLiteral("--archive"), archive});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString pdf = path(QStringLiteral("saison.pdf"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Fortschritt: Zeit bis Schuss")));
    EXPECT_TRUE(text.contains(QStringLiteral("−228 ms pro Monat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Vergleich der Trainingseinheiten")));

    // Not in that archive, or not in the default one: refused, nothing written.
    r = run({QStringLiteral("--progress"), QStringLiteral("Anna"), QStringLiteral("p.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("keinen Schützen Anna")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("p.csv"))));

    const QByteArray before = readAll(path(QStringLiteral("saison/anna/1.pvo")));
    for (const QStringList& call :
         {QStringList{QStringLiteral("--progress"), QStringLiteral("Anna"),
                      QStringLiteral("saison/anna/1.pvo")},
          QStringList{QStringLiteral("--progress"), QStringLiteral("Anna")},
          QStringList{QStringLiteral("--archive-import")},
          QStringList{QStringLiteral("--archive-list"), QStringLiteral("--from"),
                      QStringLiteral("01.01.2026")},
          QStringList{QStringLiteral("--progress"), QStringLiteral("Anna"), QStringLiteral("p.csv"),
                      QStringLiteral("--from"), QStringLiteral("gestern")},
          QStringList{QStringLiteral("--archive-list"), QStringLiteral("--season-report")},
          QStringList{QStringLiteral("--archive-list"), QStringLiteral("--gibtsnicht")}}) {
        r = run(call);
        EXPECT_EQ(r.exitCode, 2) << call.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("Aufruf: ostrevik --help\n")));
    }
    EXPECT_EQ(readAll(path(QStringLiteral("saison/anna/1.pvo"))), before);

    r = run({QStringLiteral("--help")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("--progress SCHÜTZE AUS.csv")));
}

}  // namespace

// Four imports started together into an archive nobody has made yet: one
// makes the tables, the others wait for it and find them; every session is
// taken in once, under one shooter.
TEST_F(ArchiveCommandLineTest, ImportsStartedTogetherIntoANewArchiveAllSucceed) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString archive = path(QStringLiteral("neu%1.sqlite").arg(round));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("daten")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        std::vector<std::unique_ptr<QProcess>> imports;
        for (int i = 1; i <= 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setWorkingDirectory(dir.path());
            p->start(QStringLiteral(OSTREVIK_BINARY),
                     {QStringLiteral("--archive"), archive, QStringLiteral("--archive-import"),
                      QStringLiteral("saison/anna/%1.pvo").arg(i)});
            imports.push_back(std::move(p));
        }
        for (auto& p : imports) {
            ASSERT_TRUE(p->waitForFinished(30000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            EXPECT_EQ(p->readAllStandardOutput(),
                      QByteArray("1 aufgenommen, 0 aktualisiert, 0 unverändert, 0 abgelehnt\n"));
        }
        const Outcome list = run({QStringLiteral("--archive"), archive,
                                  QStringLiteral("--archive-list"), QStringLiteral("Anna")});
        EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
        EXPECT_EQ(list.out.count(QLatin1Char('\n')), 5) << list.out.toStdString();
    }
    // The same files by all four at once: each file is one session, taken
    // in by one of them; the others find it there (no raw UNIQUE error).
    const QString archive = path(QStringLiteral("gleich.sqlite"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<std::unique_ptr<QProcess>> imports;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(dir.path());
        p->start(QStringLiteral(OSTREVIK_BINARY),
                 {QStringLiteral("--archive"), archive, QStringLiteral("--archive-import"),
                  QStringLiteral("saison/anna")});
        imports.push_back(std::move(p));
    }
    int added = 0;
    for (auto& p : imports) {
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        added +=
            QString::fromUtf8(p->readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toInt();
    }
    EXPECT_EQ(added, 4);
}

// A session's file comes back byte for byte by its path or its name alone;
// a name of several sessions is refused with them, and a copy of the archive
// made by --archive-copy gives the same.
TEST_F(ArchiveCommandLineTest, ArchiveGetAndCopy) {
    QDir(dir.path()).mkpath(QStringLiteral("saison/andere"));
    writeSession(path(QStringLiteral("saison/andere/1.pvo")), QStringLiteral("Cem"),
                 QStringLiteral("02.09.2026"), {41});
    ASSERT_EQ(run({QStringLiteral("--archive-import"), QStringLiteral("saison")}).exitCode, 0);
    const QString first = QFileInfo(path(QStringLiteral("saison/anna/1.pvo"))).canonicalFilePath();
    Outcome r =
        run({QStringLiteral("--archive-get"), QStringLiteral("1.pvo"), QStringLiteral("aus.pvo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(first)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("andere/1.pvo")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("aus.pvo"))));

    r = run({QStringLiteral("--archive-get"), first, QStringLiteral("aus.pvo")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("aus.pvo"))), readAll(first));

    const QString copy = path(QStringLiteral("kopie.sqlite"));
    r = run({QStringLiteral("--archive-copy"), path(QStringLiteral("daten/Ostrevik/archiv.sqlite")),
             copy});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("6 Trainingseinheiten kopiert, 0 schon vorhanden\n"));
    QFile::remove(first);
    r = run({QStringLiteral("--archive"), copy, QStringLiteral("--archive-get"),
             QStringLiteral("ben.pvo"), QStringLiteral("ben-zurueck.pvo")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("ben-zurueck.pvo"))),
              readAll(path(QStringLiteral("saison/ben.pvo"))));

    // A source misspelt is not made.
    r = run({QStringLiteral("--archive-copy"), QStringLiteral("gibtsnicht.sqlite"), copy});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gibtsnicht.sqlite"))));

    r = run({QStringLiteral("--help")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("--archive-get NAME AUS.pvo")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--archive-copy VON NACH")));
}

// An address is never taken for a file: nothing is made in the working
// folder, and the import says why it did not run. A password in the address
// is refused without being repeated.
TEST_F(ArchiveCommandLineTest, AnAddressIsNoPath) {
    for (const QString& address :
         {QStringLiteral("postgresql://trainer@verein"), QStringLiteral("mysql://verein/archiv"),
          QStringLiteral("postgresql://verein/archiv?options=-c%20x")}) {
        const Outcome r = run({QStringLiteral("--archive"), address,
                               QStringLiteral("--archive-import"), QStringLiteral("saison")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err,
                  QStringLiteral("ostrevik: ") +
                      ArchiveTexts::Problem({ArchiveError::Kind::ServerAddress, address, {}, 0}) +
                      QLatin1Char('\n'));
    }
    for (const QString& address : {QStringLiteral("postgresql://trainer:geheim@verein/archiv"),
                                   QStringLiteral("mysql://trainer:geheim@verein/archiv")}) {
        const Outcome r =
            run({QStringLiteral("--archive"), address, QStringLiteral("--archive-list")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("~/.pgpass")));
        EXPECT_FALSE(r.err.contains(QStringLiteral("geheim")));
    }
    EXPECT_TRUE(
        QDir(dir.path())
            .entryList({QStringLiteral("postgres*"), QStringLiteral("mysql*")}, QDir::AllEntries)
            .isEmpty());
}
