// The provider user interface's short numbered messages, in German when the system's
// default language is German (language ids 1031, 2055, 3079, 4103, 5127), in English
// otherwise. Unlike the string table, they follow the system's language, not the user
// interface's. User-interface thread only.
#pragma once

namespace korvane::provider_ui {

// The text of the number, UTF-8, in static storage; "?" for a number without text.
const char* GetMessageText(int id);

}  // namespace korvane::provider_ui
