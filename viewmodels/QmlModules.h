#pragma once

// Registers the program's own QML modules: Module_viewModelsUtility 1.0 with the nine view
// models (usable as property types, never created from QML) and Module_customPlot 1.0 with
// the plot item. Call once before the first document is loaded; further calls do nothing.
void registerQmlModules();
