#pragma once

// The pipeline states of the program's draws, and their warm-up.
//
// A GL driver turns the fixed-function state of a draw (blending, alpha test, the texture
// units' formats, filters and environment, the vertex arrays' layout ...) into vertex and
// fragment programs of its own, and builds each the first time a draw uses that combination.
// With a software renderer that build takes milliseconds, so a screen or an effect that shows
// a new combination would stretch its tick. The program lists the combinations it draws with
// (a text file of the bundle, one line each, as Describe() writes them) and draws each of them
// once, as a tiny triangle, before its first tick.
//
// A line is a list of name=value fields: the draw's primitive and index type, the switches that
// are on, and the state each of them brings (blend factors, the bound texture's format and
// filters, each enabled array's size, type, stride and offset in the vertex). State that no
// enabled switch reads is left out, so two draws that only differ in such state share a line.

#include <GLES/gl.h>

#include <string>
#include <vector>

namespace PipelineStates {

// The line of the GL state a draw of `mode` (with `indexType`, or 0 for DrawArrays) would use
// now. Texture formats are known only for textures created while recording was on.
std::string Describe(GLenum mode, GLenum indexType);

// Draws the state of each line once into the bound framebuffer, as a small triangle (or line,
// or point) at the bottom left, and leaves the GL state as a new context has it. Meant for a
// fresh context, before the first frame, whose first act is to clear. These draws are not
// recorded. Lines it cannot read or set up are skipped, each with its reason in `errors`;
// `drawnAs` receives Describe() of the state each draw was made in. Returns the number of lines
// drawn.
int Warm(const std::vector<std::string>& lines, std::vector<std::string>* errors = nullptr,
         std::vector<std::string>* drawnAs = nullptr);

// The lines of a pipelines file: blank lines and lines starting with '#' are skipped.
std::vector<std::string> ParseList(const std::string& text);

// Recording: while on, every draw adds its line to the recorded set and every texture created
// keeps its format for Describe(). Turning it on starts a fresh set.
void SetRecording(bool on);
bool IsRecording();
// The lines recorded so far, sorted.
std::vector<std::string> Recorded();
// Records from now on and writes each new line to the file at `path` as it comes (so that a
// run that is killed leaves what it drew with); false when the file cannot be written.
bool RecordTo(const std::string& path);

} // namespace PipelineStates
