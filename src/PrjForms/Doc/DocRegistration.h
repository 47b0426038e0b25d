#pragma once

// Registers the journal pages and document editors with the main window's
// page registry and the editor registry.
void RegisterDocPages();
