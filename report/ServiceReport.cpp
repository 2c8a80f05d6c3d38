/*
 * Renders a service journal as one HTML page. Every unit text passes through Html, and the
 * technician's note through NoteHtml, before it joins the markup. BuildValues walks the journal
 * once to pair each value's as-found text with its as-left text, keeping first-seen order for the
 * table. The unit table comes from the first Connect entry only, and the command table lists every
 * non-Connect entry in journal order.
 */
#include "report/ServiceReport.h"

#include <cstdio>
#include <map>

namespace kelvane {
namespace {

// Unit texts are bytes: anything outside printable ASCII is shown as \xNN rather than left to a font.
std::string Html(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The four markup characters become entities, so a unit text cannot open a tag.
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Any other byte outside 0x20..0x7E becomes four characters, so 0x07 gives "\x07";
                // the eight-byte buffer holds those four characters and the terminator.
                if (byte < 0x20 || byte > 0x7E) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// The note is the technician's own text: its line breaks stay.
std::string NoteHtml(std::string_view note) {
    std::string out;
    for (char c : note) {
        // A CR LF pair gives a single break, so "a\r\nb" becomes "a<br>b"; a bare CR is dropped.
        if (c == '\n') {
            out += "<br>";
        } else if (c != '\r') {
            out += Html(std::string_view(&c, 1));
        }
    }
    return out;
}

std::string TimeOfDay(std::string_view stamp) {
    // A stamp of 19 or more characters keeps the eight characters from index 11; a shorter stamp
    // is shown whole.
    return stamp.size() >= 19 ? std::string(stamp.substr(11, 8)) : std::string(stamp);
}

std::string ResultText(const JournalEntry& entry) {
    std::string result;
    if (entry.Done()) {
        result = "done";
    } else {
        const std::string_view ended = entry.Ended;
        // The known end codes get readable wording, and an unknown code is shown as it stands
        // (escaped) rather than dropped.
        const std::string_view how = ended == "missed"      ? "missed"
                                     : ended == "no-answer" ? "no answer"
                                     : ended == "limit"     ? "step limit reached"
                                     : ended == "refused"   ? "refused, nothing sent"
                                     : ended == "stopped"   ? "stopped"
                                                            : ended;
        result = "<b>NOT DONE: " + Html(how) + "</b>";
    }
    // Any detail is appended in parentheses whether or not the entry is done.
    if (!entry.Detail.empty()) result += " (" + Html(entry.Detail) + ")";
    return result;
}

struct Row {
    std::string Found;
    std::string Left;
    bool Touched = false;  // a command of the visit set it
};

// As found: the first connect. As left: what the unit answered last, whether or not a change reached
// its target, so a missed change shows the value the unit really holds.
void BuildValues(const std::vector<JournalEntry>& journal, std::vector<std::string>* order,
                 std::map<std::string, Row>* rows) {
    bool first = true;
    // A value first read by a command was found as the command found it: its value before.
    const auto set = [&](const std::string& member, const std::string& text, bool found,
                         const std::string& before = {}) {
        // Family and Flags never get a row in the table.
        if (member == "Family" || member == "Flags") return;
        auto [at, added] = rows->try_emplace(member);
        if (added) order->push_back(member);
        // Found is written only by the first connect or when the row is new. For example, a
        // command with Before "5" and After "7" on a value not seen yet gives Found "5" and Left
        // "7". A value first seen at a later connect or in a snapshot has an empty Found.
        if (found || added) at->second.Found = found ? text : before;
        // Left always takes the newest text, so a later connect overwrites what a command left.
        at->second.Left = text;
    };
    for (const JournalEntry& entry : journal) {
        if (entry.Kind == JournalEntry::Connect) {
            // Identity is applied before Snapshot, so a member in both ends with the Snapshot text
            // as Left.
            for (const auto& [member, text] : entry.Identity) set(member, text, first);
            for (const auto& [member, text] : entry.Snapshot) set(member, text, first);
            first = false;
            continue;
        }
        // An entry with no member, or with an empty After, leaves the value table untouched.
        if (!entry.Member.empty() && !entry.After.empty()) {
            set(entry.Member, entry.After, false, entry.Before);
            (*rows)[entry.Member].Touched = true;
        }
        for (const auto& [member, text] : entry.Snapshot) {
            set(member, text, false);
            (*rows)[member].Touched = true;
        }
    }
}

const JournalEntry* FirstConnect(const std::vector<JournalEntry>& journal) {
    for (const JournalEntry& entry : journal) {
        if (entry.Kind == JournalEntry::Connect) return &entry;
    }
    return nullptr;
}

}  // namespace

std::string ServiceReportHtml(const std::vector<JournalEntry>& journal, std::string_view note,
                              std::string_view date) {
    std::string html =
        "<html><head><meta charset=\"utf-8\"><title>Service report</title></head><body>\n"
        "<h2>Service report</h2>\n<p>Date: " +
        Html(date);
    // The visit span is taken from the front and back entries, so it relies on the journal being
    // in time order.
    if (!journal.empty()) {
        html +=
            " &nbsp; Visit: " + Html(journal.front().Time) + " to " + Html(journal.back().Time) + " (UTC)";
    }
    html += "</p>\n<h3>Unit</h3>\n<table cellspacing=\"0\" cellpadding=\"2\">\n";
    // Only the first connection identifies the unit; identities from later connects appear only in
    // the value table.
    if (const JournalEntry* connect = FirstConnect(journal)) {
        for (const auto& [member, text] : connect->Identity) {
            html += "<tr><td>" + Html(ValueLabel(member)) + ":</td><td>" + Html(text) + "</td></tr>\n";
        }
    } else {
        html += "<tr><td>The journal holds no connection to a unit.</td></tr>\n";
    }
    html += "</table>\n";

    std::vector<std::string> order;
    std::map<std::string, Row> rows;
    BuildValues(journal, &order, &rows);
    html +=
        "<h3>As found and as left</h3>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n"
        "<tr><th align=\"left\">Value</th><th align=\"left\">As found</th><th align=\"left\">As left</th>"
        "<th></th></tr>\n";
    for (const std::string& member : order) {
        const Row& row = rows[member];
        // Changed is a plain text comparison, so "5.0" against "5" counts as a change.
        const bool changed = row.Found != row.Left;
        const std::string left = changed ? "<b>" + Html(row.Left) + "</b>" : Html(row.Left);
        html += "<tr><td>" + Html(ValueLabel(member)) + "</td><td>" + Html(row.Found) + "</td><td>" + left +
                "</td><td>" + (changed ? "<b>changed</b>" : "") + "</td></tr>\n";
    }
    html += "</table>\n";

    html +=
        "<h3>Changes and tests</h3>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n"
        "<tr><th align=\"left\" width=\"11%\">Time</th><th align=\"left\" width=\"23%\">Command</th>"
        "<th align=\"left\" width=\"13%\">Asked</th><th align=\"left\" width=\"13%\">Before</th>"
        "<th align=\"left\" width=\"13%\">After</th><th align=\"left\" width=\"27%\">Result</th></tr>\n";
    int commands = 0;
    for (const JournalEntry& entry : journal) {
        if (entry.Kind == JournalEntry::Connect) continue;
        ++commands;
        // Without a member the command's own description stands alone; otherwise it follows the
        // value's label.
        const std::string command = entry.Member.empty()
                                        ? Html(entry.What)
                                        : Html(ValueLabel(entry.Member)) + " (" + Html(entry.What) + ")";
        html += "<tr><td style=\"white-space: nowrap\">" + Html(TimeOfDay(entry.Time)) + "</td><td>" +
                command + "</td><td>" + Html(entry.Asked) + "</td><td>" + Html(entry.Before) + "</td><td>" +
                Html(entry.After) + "</td><td>" + ResultText(entry) + "</td></tr>\n";
    }
    // Connect entries do not count, so a journal with only connections still gets this row.
    if (commands == 0) html += "<tr><td colspan=\"6\">No command was carried out.</td></tr>\n";
    html += "</table>\n";

    if (!note.empty()) html += "<h3>Technician's note</h3>\n<p>" + NoteHtml(note) + "</p>\n";
    html += "</body></html>\n";
    return html;
}

}  // namespace kelvane
