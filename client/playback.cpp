// Playback and the half-second timer.
#include "client/main_form.h"

void TMainForm::StartFirstSong() {}
void TMainForm::controlBitBtn1Click(vcl::TObject*) {}
void TMainForm::controlBitBtn2Click(vcl::TObject*) {}
void TMainForm::controlBitBtn3Click(vcl::TObject*) {}
void TMainForm::controlBitBtn4Click(vcl::TObject*) {}
void TMainForm::controlBitBtn5Click(vcl::TObject*) {}
void TMainForm::controlBitBtn6Click(vcl::TObject*) {}
void TMainForm::controlBitBtn7Click(vcl::TObject*) {}
void TMainForm::controlBitBtn8Click(vcl::TObject*) {}
void TMainForm::mainTimerTimer(vcl::TObject*) {}
