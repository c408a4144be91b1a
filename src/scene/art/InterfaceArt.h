#pragma once
// The game's content for the engine's renderer and device layers: its sprite painters,
// the art drawn ahead at start, and the game's name and organisation (the window title
// and the folder of the progress file). Call once before the window, the renderer or
// the data folder is first used; calling again does no harm.
void registerGameArt();
