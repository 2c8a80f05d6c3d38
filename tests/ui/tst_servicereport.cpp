// The window's journal of a visit and "Service report…": a constant changed through its field shows in
// the journal and in the PDF the dialog writes, with the technician's note.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "tests/ui/ConnectBench.h"
#include "ui/ServiceReportDialog.h"

using namespace kelvane;
using namespace kelvane::testing;

class ServiceReportTest : public QObject {
    Q_OBJECT
  private slots:
    // The scratch directory has to exist before the bench's options are pointed at it.
    void initTestCase() {
        QVERIFY(Scratch.isValid());
        ConnectBench::UseScratchOptions(Scratch);
    }

    void theVisitIsJournalledAndTheReportWritten() {
        ConnectBench bench;
        bench.Plug("smart");  // constant "0" starts at 9C
        TForm1& window = bench.OpenWindow();
        // After choosing a port the window must have a worker (Poller) before the constant is
        // edited.
        bench.Choose(QStringLiteral("COM1"));
        QVERIFY(window.Poller != nullptr);

        // Selecting everything first makes the typed "A0" replace the whole value, and Return
        // submits it.
        auto* field = window.findChild<QLineEdit*>(QStringLiteral("Const0"));
        QVERIFY(field != nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("A0"));
        QTest::keyClick(field, Qt::Key_Return);
        // Two polling cycles give the worker time to step the constant and journal the result.
        QVERIFY(bench.RunCycles(2));

        const std::vector<JournalEntry> entries = window.Journal.Entries();
        // Exactly two entries are expected: the connection, then the single constant change with
        // its old value, new value and outcome.
        QCOMPARE(entries.size(), std::size_t{2});
        QCOMPARE(entries[0].Kind, std::string(JournalEntry::Connect));
        QCOMPARE(entries[1].What, std::string("Const0"));
        QCOMPARE(entries[1].Before, std::string("9C"));
        QCOMPARE(entries[1].After, std::string("A0"));
        QCOMPARE(entries[1].Ended, std::string("reached"));

        // The report can be written while the worker runs: the journal is the worker's to add to only.
        const QString path = Scratch.filePath(QStringLiteral("visit"));
        bool filled = false;
        // A zero timer fires from the event loop that is running while trigger() shows the dialog;
        // clicking Save inside it ends the dialog, and trigger() then returns.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<ServiceReportDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("ReportNote"))
                ->setPlainText(QStringLiteral("Fan replaced."));
            dialog->findChild<QLineEdit*>(QStringLiteral("ReportFile"))->setText(path);
            filled = true;
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("ReportButtons"))
                ->button(QDialogButtonBox::Save)
                ->click();
        });
        // The worker is still running at this point.
        window.ServiceReport1->trigger();
        QVERIFY(filled);

        // A name without an extension becomes a PDF.
        QFile pdf(path + QStringLiteral(".pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes have to be the PDF header before the text is extracted.
        QVERIFY(pdf.read(5) == "%PDF-");
        // "-raw" keeps the text in content-stream order and "-" sends it to standard output.
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-raw"), pdf.fileName(), QStringLiteral("-")});
        // Allows up to 60 seconds, and the failure message names the tool that has to be
        // installed.
        QVERIFY2(text.waitForFinished(60000), "pdftotext (poppler-utils) is needed");
        // Newlines become spaces, so an expected phrase still matches when the PDF wraps it.
        const QString content =
            QString::fromUtf8(text.readAllStandardOutput()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The report has to hold the model, the serial number, the constant's label, its before
        // and after values with "done", and the note typed into the dialog.
        for (const char* expected :
             {"Smart 1400", "KV0527310642XB", "Constant 0 (Const0)", "9C A0 done", "Fan replaced."})
            QVERIFY2(content.contains(QLatin1String(expected)), expected);

        // Closing the window and then waiting ensures no worker outlives the bench.
        window.close();
        QVERIFY(bench.WaitForWorkersToEnd());
    }

  private:
    // Holds the options and the written report; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir Scratch;
};

QTEST_MAIN(ServiceReportTest)
#include "tst_servicereport.moc"
