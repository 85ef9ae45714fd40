// The parameter window's commands: start, save to the desktop, new data
// number and report (Command1_Click), the object switches (Check2_Click) and
// the live view change (Command2_Click).
#pragma once

#include <cstdint>
#include <optional>

#include "program/program_state.h"
#include "render/platform.h"

namespace tessaro {

// The window's handlers (Command1_Click, Check2_Click, Command2_Click) are its
// event entry points; each forwards to the command it stands for, which the
// renderer and the tests call by name.
class ParameterCommands {
public:
    ParameterCommands(ProgramState& state, Platform& platform) : state_(state), platform_(platform) {}

    // index: Command::Start, Save, NewNumber or Report.
    void Command1_Click(int index);
    // index: the object switch clicked, ObjectSwitch::Ground, Spheres or Cubes.
    void Check2_Click(int index);
    void Command2_Click();

    // Reads the lists and shows the render window, whose activation starts
    // the drawing.
    void Start();
    // Reads the lists and saves the preview picture on the desktop; the
    // caption says whether it was saved.
    void SaveToDesktop();
    // Reads the lists and draws a new data number from the clock.
    void NewNumber();
    void ShowReport();
    // Enables the start button while at least one object switch is on.
    void SwitchesChanged();
    // Applies the eye lists at once, also to the rest of a drawing.
    void ApplyEye();
    // Takes the data number, the lists and the object switches of a kept
    // picture's recipe; with a seed (a later picture of a series), the next
    // start draws the scene of that seed while the data number stays the same.
    void Restore(const Recipe& recipe);
    // A file dropped on the window, or opened with the program, holds no
    // recipe of Tessaro's: the caption says so.
    void NotRestored();

    // The window's state: the settings its controls write, and what the
    // program shows in it.
    DialogState& Window() { return state_.dialog; }
    // The window was closed: a drawing stops where it is and no further
    // handler does anything.
    void Form_Unload() { state_.ending = true; }
    bool Ended() const { return state_.ending; }

private:
    // The steps shared by start, save and new number: the data number, the
    // reseed, the render settings, the window size, the view and the scene.
    void CommandPrologue();
    void SavePreview();
    void MakeNewNumber();
    // Draws a new data number from the clock into the box and its list.
    void PickNumber();
    void Changed();
    void SetCaption(std::string_view caption);

    ProgramState& state_;
    Platform& platform_;
};

}  // namespace tessaro
