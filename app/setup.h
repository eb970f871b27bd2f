#pragma once
// The application object as the windows expect it: names, the program's face, accessibility
// names. Window titles are exactly the windows' captions (no application name appended).

class QApplication;

void setUpApplication(QApplication &app);
