#pragma once

// Registers the catalog pages (goods, goods groups) with the main window's form registry.
void RegisterVocsPages();
