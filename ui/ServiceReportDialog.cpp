/*
 * Asks for a technician's note and for the file the service report is saved to; Save accepts the
 * dialog and Cancel rejects it. The file field starts at service-report.pdf in the home folder,
 * and Browse replaces it with the chosen path. Note and FilePath give what was entered, with
 * FilePath adding an extension where needed.
 */
#include "ui/ServiceReportDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane {

ServiceReportDialog::ServiceReportDialog(QWidget* parent)
    : QDialog(parent), note_(new QPlainTextEdit(this)), file_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("ServiceReportDialog"));
    setWindowTitle(QStringLiteral("Service report"));
    note_->setObjectName(QStringLiteral("ReportNote"));
    file_->setObjectName(QStringLiteral("ReportFile"));
    file_->setText(QDir::home().filePath(QStringLiteral("service-report.pdf")));

    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("ReportBrowse"));
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ReportButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The order of the layout is the order on screen, top to bottom.
    layout->addWidget(new QLabel(QStringLiteral("Technician's note (printed on the report):"), this));
    layout->addWidget(note_);
    layout->addWidget(new QLabel(QStringLiteral("Save the report as:"), this));
    layout->addLayout(fileRow);
    layout->addWidget(buttons);
    resize(480, 320);
}

QString ServiceReportDialog::Note() const {
    return note_->toPlainText();
}

QString ServiceReportDialog::FilePath() const {
    QString path = file_->text().trimmed();
    const QString lower = path.toLower();
    // The ending is checked case-insensitively, and any other ending gets ".pdf" added. So
    // "report" becomes "report.pdf", "Report.HTML" stays as it is, "notes.txt" becomes
    // "notes.txt.pdf", and an empty field stays empty.
    if (!path.isEmpty() && !lower.endsWith(QStringLiteral(".pdf")) &&
        !lower.endsWith(QStringLiteral(".html")) && !lower.endsWith(QStringLiteral(".htm"))) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

void ServiceReportDialog::Browse() {
    // The file dialog opens at the text currently in the field.
    const QString chosen =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save service report as"), file_->text(),
                                     QStringLiteral("PDF files (*.pdf);;Web pages (*.html)"));
    // A cancelled file dialog returns an empty name, which leaves the field as it was.
    if (!chosen.isEmpty()) file_->setText(chosen);
}

}  // namespace kelvane
