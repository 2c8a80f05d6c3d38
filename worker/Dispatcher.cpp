/*
 * Routes a command code to the first of nine command groups that claims it, records the command in
 * the journal, and holds the window helpers those groups share. Dispatch clears pending_, a group
 * that takes the code fills it through Note and sometimes NoteEnd, and Dispatch then stamps and
 * records it. Every window change is its own hand-over call, and the flashes chain these with
 * beeps and pauses that run on the worker. EndingOf and the message helpers turn a loop's LoopEnd
 * into the flash and the status text.
 */
#include "worker/Dispatcher.h"

#include <algorithm>
#include <utility>

#include "ups/AnswerConversions.h"
#include "ups/Sleeper.h"
#include "ups/UpsLink.h"
#include "worker/LoadColouring.h"
#include "worker/Tone.h"
#include "worker/WindowControls.h"

namespace kelvane {

// Only references are stored, so each object passed in must outlive the dispatcher.
Dispatcher::Dispatcher(UpsLink& ups, WindowControls& controls, HandOver& handOver, Tone& tone,
                       Sleeper& sleeper, WindowDialogs& dialogs, std::array<char, 6>& constBuffer,
                       StopRequest stopRequested)
    : ups_(ups),
      controls_(controls),
      handOver_(handOver),
      tone_(tone),
      sleeper_(sleeper),
      dialogs_(dialogs),
      constBuffer_(constBuffer),
      stopRequested_(std::move(stopRequested)) {}

bool Dispatcher::HasCommand(char code) {
    const auto in = [code](char first, char last) { return code >= first && code <= last; };
    // The ranges leave out '0' and 'e'. Seven signs, 9 digits, 26 capitals, and 4 plus 21 small
    // letters give the 67 codes.
    return code == '!' || code == '#' || code == '$' || code == '%' || code == '@' || code == '^' ||
           code == '~' || in('1', '9') || in('A', 'Z') || in('a', 'd') || in('f', 'z');
}

void Dispatcher::Dispatch(char code, char argument) {
    if (!HasCommand(code)) return;
    using Group = bool (Dispatcher::*)(char, char);
    // Order matters: the first group that returns true claims the code and the later ones are
    // skipped, so a code that two groups would take runs only in the earlier one.
    static constexpr Group groups[] = {
        &Dispatcher::StepWithDisplay, &Dispatcher::StepWithoutDisplay, &Dispatcher::CycleStoredSetting,
        &Dispatcher::SetConstant,     &Dispatcher::CalibrateReading,   &Dispatcher::ChangeModel,
        &Dispatcher::WriteIdentity,   &Dispatcher::RunUnitCommand,     &Dispatcher::EepromAndFiles,
    };
    // Cleared first, so a group that claims a code without calling Note leaves Kind empty and the
    // previous command is not recorded a second time.
    pending_ = {};
    for (Group group : groups) {
        if ((this->*group)(code, argument)) break;
    }
    // Nothing is recorded when no journal is set, or when no group noted the command, as for a
    // code that no group claims.
    if (!journal_ || pending_.Kind.empty()) return;
    // A command that did not say how it ended ran to its end: it stands if the unit answered.
    if (pending_.Ended.empty()) NoteEnd(ups_.ReplyText().empty() ? LoopEnd::NoAnswer : LoopEnd::Reached);
    // The time is taken after the command finished, so it marks the end rather than the start.
    pending_.Time = JournalTimeNow();
    journal_->Record(pending_);
}

void Dispatcher::Note(std::string_view kind, std::string_view what, std::string_view member,
                      std::string_view asked) {
    pending_.Kind = kind;
    pending_.What = what;
    pending_.Member = member;
    pending_.Asked = asked;
    // Before is read now, ahead of any link call. A member name not found in the journal's tables
    // gives an empty text.
    pending_.Before = ValueOf(ups_, member);
}

void Dispatcher::NoteEnd(LoopEnd end, std::string_view detail) {
    pending_.Ended = LoopEndName(end);
    // After is read when the end is noted, so NoteEnd must follow the last link call that changes
    // the member. Dispatch calls it itself only when no group did.
    pending_.After = ValueOf(ups_, pending_.Member);
    pending_.Detail = detail;
}

CommandDispatch Dispatcher::Callback() {
    // The callback captures this, so it is valid only while the dispatcher lives.
    return [this](char code, char argument) { Dispatch(code, argument); };
}

Dispatcher::Ending Dispatcher::EndingOf(LoopEnd end) {
    switch (end) {
        case LoopEnd::Reached:
            return Ending::Confirmed;
        case LoopEnd::Missed:
            // The loop's own rule ended it, but the unit does not hold what was asked for: no green.
            return Ending::Missed;
        case LoopEnd::Stopped:
            return Ending::Stopped;
        case LoopEnd::Refused:
            return Ending::Refused;
        case LoopEnd::NoAnswer:
        // NoAnswer, Limit and any value not listed fall through to NotReached.
        case LoopEnd::Limit:
            break;
    }
    return Ending::NotReached;
}

std::string Dispatcher::ModelCodeMessage(const LoopResult& result) {
    if (result.Ended != LoopEnd::Missed) return {};
    // Not stepped back: the message names where the unit stopped. Stepped back: the unit is again
    // on the code it had before.
    if (!result.SteppedBack) return MissedMessage(result.Value, result.Target);
    return "The unit cannot take model code " + result.Target + "; it keeps " + result.Before + ".";
}

std::string Dispatcher::MissedMessage(std::string_view stoppedAt, std::string_view target) {
    return "The unit stopped at " + std::string(stoppedAt) + ", not at " + std::string(target) + ".";
}

// --- Window pieces ------------------------------------------------------------------------------------

void Dispatcher::SetText(std::string_view control, std::string_view text) {
    // The lambda captures control and text by reference; this holds because the worker waits while
    // the hand-over runs it.
    handOver_.Run([&] { controls_.SetText(control, text); });
}

std::string Dispatcher::Text(std::string_view control) {
    std::string text;
    // text is filled inside the hand-over and read only after Run returns.
    handOver_.Run([&] { text = controls_.Text(control); });
    return text;
}

void Dispatcher::SetBar(std::string_view bar, double value) {
    handOver_.Run([&] { controls_.SetBar(bar, TruncateTo<int>(value)); });
}

void Dispatcher::SetColour(std::string_view control, uint32_t colour) {
    handOver_.Run([&] { controls_.SetFontColour(control, colour); });
}

void Dispatcher::Repaint(std::string_view control) {
    handOver_.Run([&] { controls_.Repaint(control); });
}

void Dispatcher::ColourLoad(std::string_view percentField, std::string_view wattsField) {
    const double load = ups_.LoadPercentValue;
    // The load is read on the worker before the hand-over, so the window-thread code touches only
    // the controls and this copy.
    handOver_.Run([&] { ColourLoadFields(controls_, percentField, wattsField, load); });
}

void Dispatcher::Pause() {
    sleeper_.SleepMs(FlashPauseMs);
}

// --- Flashes ------------------------------------------------------------------------------------------

void Dispatcher::FlashConfirmed(std::string_view control) {
    // Colour and repaint are separate hand-overs, so the window paints green before the beep and
    // the pause.
    SetColour(control, Colour::Green);
    Repaint(control);
    tone_.Beep();
    Pause();
    SetColour(control, Colour::Black);
    Repaint(control);
}

// There is no pause, so the green lasts only until the hand-over that sets black.
void Dispatcher::FlashBriefly(std::string_view control) {
    SetColour(control, Colour::Green);
    Repaint(control);
    tone_.Beep();
    SetColour(control, Colour::Black);
    Repaint(control);
}

// The new text appears only once the control is black again, so the old value shows green during
// the pause.
void Dispatcher::FlashThenShow(std::string_view control, std::string_view text) {
    SetColour(control, Colour::Green);
    Repaint(control);
    Pause();
    tone_.Beep();
    SetColour(control, Colour::Black);
    SetText(control, text);
    Repaint(control);
}

void Dispatcher::FlashFailed(std::string_view control, std::string_view message) {
    // The message goes up before the red, so it can be read for the whole flash. Nothing here
    // clears it afterwards.
    handOver_.Run([&] {
        controls_.SetStatusText(0, message);
        controls_.Repaint("StatusBar1");
    });
    SetColour(control, Colour::Red);
    Repaint(control);
    tone_.Beep();
    Pause();
    SetColour(control, Colour::Black);
    Repaint(control);
}

void Dispatcher::FlashEnding(Ending ending, std::string_view control, std::string_view message) {
    switch (ending) {
        case Ending::Confirmed:
            FlashConfirmed(control);
            break;
        case Ending::Missed:
        case Ending::NotReached:
            // A missed loop and one that never got there share the default text. A caller's
            // non-empty message, such as one from ModelCodeMessage, replaces it.
            FlashFailed(control, message.empty() ? NotReachedMessage : message);
            break;
        case Ending::Refused:
            FlashFailed(control, message.empty() ? RefusedMessage : message);
            break;
        // Stopped means the window is closing, so nothing is shown or sounded.
        case Ending::Stopped:
            break;
    }
}

bool Dispatcher::MayChange(Change change, std::string_view control) {
    const ChangeVerdict verdict = CheckChange(ups_, change);
    if (verdict.Allowed) return true;
    // The refusal is noted before the flash, and Dispatch then keeps it instead of deriving an
    // ending from the reply.
    NoteEnd(LoopEnd::Refused, verdict.Reason);
    // Returning false makes the caller skip sending; CycleStoredSetting still returns true, so the
    // code counts as claimed.
    FlashFailed(control, "Not sent: " + verdict.Reason + ".");
    return false;
}

// --- Targets and loops --------------------------------------------------------------------------------

std::string_view Dispatcher::ReadTarget(std::string_view entry) {
    // The text is read through a hand-over. The returned view points into constBuffer_ and changes
    // when the buffer is next rewritten.
    const std::string text = Text(entry);
    // The limit is five both from MaxTargetLength and from the six-byte buffer less its zero;
    // "123456" yields "12345".
    const std::size_t length = std::min({text.size(), MaxTargetLength, constBuffer_.size() - 1});
    std::copy_n(text.begin(), length, constBuffer_.begin());
    constBuffer_[length] = '\0';
    // The buffer is a zero-terminated text: a zero byte typed or pasted ends the target there.
    return std::string_view(constBuffer_.data());
}

LoopHooks Dispatcher::Hooks(std::function<void(int, std::string_view)> onStep) const {
    // Every loop gets its own step callback and the same stop request, which is checked before
    // each step.
    return {std::move(onStep), stopRequested_};
}

}  // namespace kelvane
