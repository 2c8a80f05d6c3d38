// The dialog behind "Service report…": the technician's note for the customer and the file the report
// goes to (.pdf, or .html for the same content as a web page).
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace kelvane {

class ServiceReportDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit ServiceReportDialog(QWidget* parent = nullptr);

    QString Note() const;
    // The file chosen; a name without .pdf, .html or .htm gets .pdf.
    QString FilePath() const;

  private:
    void Browse();

    QPlainTextEdit* note_;
    QLineEdit* file_;
};

}  // namespace kelvane
