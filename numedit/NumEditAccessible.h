// What a screen reader gets of a numeric field: the text the field shows (not its raw edit text),
// an event whenever that changes, and the calculator's display while the calculator is open.
#pragma once

namespace kalvo {

class TJvCustomNumEdit;

// Makes the field's accessible interface known (once per program) and watches what the field
// shows, so that a change is announced.
void WatchShownText(TJvCustomNumEdit* field);

} // namespace kalvo
