// Options > Protocol Trace: starts a trace of every byte on the line into a file the user picks, and
// stops it on the next click. What a technician mails when a unit misbehaves.
#include <QAction>
#include <QMenu>

#include "ui/TForm1.h"
#include "ups/TraceLog.h"
#include "worker/WindowDialogs.h"

namespace kelvane {

void TForm1::SetUpProtocolTrace() {
    auto* options = findChild<QMenu*>(QStringLiteral("Options1"));
    ProtocolTrace1 = new QAction(QStringLiteral("Protocol Trace..."), this);
    ProtocolTrace1->setObjectName(QStringLiteral("ProtocolTrace1"));
    ProtocolTrace1->setCheckable(true);
    if (options) {
        options->addSeparator();
        options->addAction(ProtocolTrace1);
    }
    connect(ProtocolTrace1, &QAction::triggered, this, [this] { ProtocolTraceClick(); });
}

void TForm1::ProtocolTraceClick() {
    if (Trace->Active()) {
        Trace->Stop();
        ProtocolTrace1->setChecked(false);
        return;
    }
    ProtocolTrace1->setChecked(false);
    SaveFileRequest request;
    request.Title = "Protocol Trace";
    request.ProposedName = "kelvane-trace.txt";
    request.Filter = SaveFilter::Text;
    const std::optional<std::string> path = FileDialogs->AskSaveFileName(request);
    if (!path) return;
    std::string why;
    if (!Trace->StartFile(*path, &why)) {
        FileDialogs->ShowError("Unable to start the protocol trace\n" + why);
        return;
    }
    ProtocolTrace1->setChecked(true);
}

}  // namespace kelvane
