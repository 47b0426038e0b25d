#pragma once

// Registers the ordering pane, the sent-orders journal and its viewer.
void RegisterDemandPages();
