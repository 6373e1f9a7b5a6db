// The first page of a song result, filled the same way for every search.
#pragma once

class TMainForm;

// Fills the song lines from the cursor of the song dataset, one row a line,
// until seven lines are filled or the rows have run out; answers how many
// lines were filled. The cursor stays where the filling stopped, so the page
// buttons continue from there.
int FillResultLines(TMainForm& form);
