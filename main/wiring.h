#pragma once
// Where the executable wires the engine's subsystems and the system's start options
// together. Kept apart from the loop so the loop reads the same whatever is plugged in.

#include <string>

#include "main/command_line.h"

namespace hikaya {

// What is wrong with options only the engine can judge (an account name); empty when fine.
std::string CheckStartOptions(const CommandLine& commandLine);
// Options that reach the system before the first scene: language, account.
void ApplyStartOptions(const CommandLine& commandLine);
// The book of --reader, once the engine can load the catalogue: what is wrong with the
// name (it names no book), or empty text once the menu will open it.
std::string ApplyStartBook(const CommandLine& commandLine);
// Input, UI layout and drawing, audio: each subsystem adds itself to the frame hooks.
void AttachSubsystems();
// Before the display closes: the mixer stops.
void DetachSubsystems();
// The scene tree as JSON for the automation scripts' dump command.
std::string DumpScene();

}  // namespace hikaya
