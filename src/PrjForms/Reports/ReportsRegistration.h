#pragma once

// Registers the report pages with the main window's page registry.
void RegisterReportPages();
