#pragma once

// Tells the application shell which scenes to start: logo, agreement, title.
void registerGameScenes();
