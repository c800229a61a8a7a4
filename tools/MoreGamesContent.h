#pragma once

#include <string>
#include <vector>

#include "MoreGamesWriter.h"

// The more-games screen's made-up content: six games of a fictional maker in several
// languages, their pictures (drawn by program, some run-length compressed), the string banks,
// the texture pack and a placeholder trailer. The same bytes on every run.
namespace moregames_data {

std::vector<GameRecord> ContentGames();
std::vector<TextureSpec> ContentTextures();

// Writes every data file into the folder (which must exist): mgtoc.dat, the string banks,
// mgtexture.dat, the pictures and Movies/starfall.mov. False when a file cannot be written.
bool WriteContent(const std::string& folder);

} // namespace moregames_data
