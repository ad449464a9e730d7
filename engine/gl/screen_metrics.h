#pragma once
// The virtual 1024 x 768 screen that 2D drawing is placed in, scaled to the configured size,
// and the window's client size from its last WM_SIZE.

extern int gClientWidth;  // client size from the last WM_SIZE
extern int gClientHeight;

int GetScreenWidth();     // configured X
int GetScreenHeight();    // configured Y
float GetScreenScaleX();  // X / 1024
float GetScreenScaleY();  // Y / 768
int GetClientWidth();
int GetClientHeight();
