/*
 * Connects the window to the probes: a click wraps the memo's lines in a sink and runs a sequence
 * into it, while a table built once pairs member names with members for the platform layer.
 */
#include "ui/Unit1.h"

#include "probes/Sequences.h"
#include "ui/MemoSink.h"

TForm1* Form1 = nullptr;

const platform::PublishedMembers& TForm1::Published() {
  static const platform::PublishedMembers members{
      .className = "TForm1",
      .fields = {platform::Field("Button1", &TForm1::Button1),
                 platform::Field("Memo1", &TForm1::Memo1),
                 platform::Field("Button2", &TForm1::Button2)},
      .methods = {platform::Method("Button1Click", &TForm1::Button1Click),
                  platform::Method("Button2Click", &TForm1::Button2Click)},
  };
  return members;
}

void TForm1::Button1Click(platform::TObject*) {
  // Memo1 starts null and must be set before a click.
  MemoSink sink(*Memo1->Lines);
  probes::Button1Sequence(sink);
}

void TForm1::Button2Click(platform::TObject*) {
  MemoSink sink(*Memo1->Lines);
  probes::Button2Sequence(sink);
}
