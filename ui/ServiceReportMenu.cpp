// Options > Service report…: the journal of the visit, from the last connect on, rendered for the
// customer. It stays after a disconnect, so the report can be written once the unit is unplugged.
#include <QAction>
#include <QMenu>

#include "files/FileWriter.h"
#include "report/ServiceReport.h"
#include "ui/ServiceReportDialog.h"
#include "ui/TForm1.h"
#include "worker/WindowDialogs.h"

namespace kelvane {

void TForm1::SetUpServiceReport() {
    CommandDispatcher->SetJournal(&Journal);
    ServiceReport1 = new QAction(QStringLiteral("Service report\u2026"), this);
    ServiceReport1->setObjectName(QStringLiteral("ServiceReport1"));
    if (auto* options = findChild<QMenu*>(QStringLiteral("Options1"))) options->addAction(ServiceReport1);
    connect(ServiceReport1, &QAction::triggered, this, [this] { ServiceReportClick(); });
}

void TForm1::StartJournal() {
    Journal.Clear();
    Journal.Record(ConnectEntry(*Ups));
}

void TForm1::ServiceReportClick() {
    ServiceReportDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string path = dialog.FilePath().toStdString();
    if (path.empty()) return;
    // The visit's times are UTC; the report's date goes with them.
    const std::string date = JournalTimeNow().substr(0, 10);
    const std::string html = ServiceReportHtml(Journal.Entries(), dialog.Note().toStdString(), date);
    std::string why;
    bool written = false;
    if (path.ends_with(".pdf") || path.ends_with(".PDF")) {
        written = WriteServiceReportPdf(html, path, &why);
    } else {
        const FileWriteResult result = WriteFileWhole(path, html);
        written = result.Written;
        why = result.Reason;
    }
    // Said out loud: a report that silently failed would be missed only at the customer's.
    if (!written) FileDialogs->ShowError("Unable to write file\n" + path + "\n" + why);
}

}  // namespace kelvane
