#pragma once

// Fills the package type table with every class of the graphics library a package can hold
// or count: components, viewports, scrollers, texts, shapes, sprites, bitmaps, fonts, render
// state, scene graph and the 3D viewport. Registers the framework's classes first, since
// graphics classes derive from them. Safe to call more than once; the program calls it at
// start-up before any package loads.
void RegisterGraphicsTypes();
