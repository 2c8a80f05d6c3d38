// The service report a technician hands to the customer: what the unit is, what it read when it came in
// and when it leaves, side by side with the changed values marked, every change with how it ended, the
// technician's note and the date. Rendered from a journal, as HTML or as a PDF of the same content.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "worker/Journal.h"

namespace kelvane {

// The report's whole content as one HTML page. date is the report's date as it should read.
std::string ServiceReportHtml(const std::vector<JournalEntry>& journal, std::string_view note,
                              std::string_view date);

// The HTML laid out on A4 pages and written to path as a PDF, whole or not at all. On failure returns
// false with the reason in *why. Needs a QtGui application; kelvane-cli starts an offscreen one itself.
bool WriteServiceReportPdf(const std::string& html, const std::string& path, std::string* why);

}  // namespace kelvane
