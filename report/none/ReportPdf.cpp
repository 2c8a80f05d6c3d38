// Without Qt there is no PDF writer; the HTML report carries the same content.
#include "report/ServiceReport.h"

namespace kelvane {

bool WriteServiceReportPdf(const std::string&, const std::string&, std::string* why) {
    *why = "this build has no PDF writer; write the report as .html instead";
    return false;
}

}  // namespace kelvane
