// The parameter window's commands: start, save to the desktop, new data
// number and report (Command1_Click), the object switches (Check2_Click) and
// the live view change (Command2_Click).
#pragma once

#include "program/program_state.h"
#include "render/platform.h"

namespace tessaro {

class ParameterCommands {
public:
    ParameterCommands(ProgramState& state, Platform& platform) : state_(state), platform_(platform) {}

    // index: Command::Start, Save, NewNumber or Report.
    void Command1_Click(int index);
    // Enables the start button while at least one object switch is on.
    void Check2_Click(int index);
    // Applies the eye lists at once, also to the rest of a drawing.
    void Command2_Click();

private:
    // The steps shared by start, save and new number: the data number, the
    // reseed, the render settings, the window size, the view and the scene.
    void CommandPrologue();
    void SaveToDesktop();
    void MakeNewNumber();
    void Changed();
    void SetCaption(std::string_view caption);

    ProgramState& state_;
    Platform& platform_;
};

}  // namespace tessaro
