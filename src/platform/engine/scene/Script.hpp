// A headless run's script: timed steps, one per line, run between frames.
//
//   # comment                      blank lines and comments are ignored
//   wait SECONDS                   let SECONDS (0 to 1e9) of real (virtual) time pass
//   press CONTROL / release CONTROL   a key ("W", "Space") or a control action ("throttle")
//   click PATH                     click a UI object at its place on screen (delivered, like
//                                  a press, in the next frame: wait before expecting its effect)
//   move X,Y                       the mouse to a point of the screen (pixels, from the top-left)
//   drag X1,Y1 X2,Y2 SECONDS       the left button down at the first point, moved to the second
//                                  over SECONDS, released there; the next step waits for the release
//   wheel N                        turn the mouse wheel (positive: away from the player)
//   call PATH TYPE OPERATION [ARG] call a public operation of the object's component
//   place PATH X Y Z [RX RY RZ]    move an object (world position, Euler degrees)
//   clock +HH:MM:SS                move the wall clock forward (hours may pass 24; at most 1e9 s)
//   background SECONDS             the application in the background for SECONDS of real time
//                                  (the game suspended), then back
//   sdk close                      close the full-screen ad on screen (as its Close button)
//   wait-until active|inactive PATH [TIMEOUT]   frame by frame until it is so, at most TIMEOUT
//                                  seconds (10 by default); past it the run fails
//   wait-until still PATH [TIMEOUT]   the same until it is active and did not move on screen
//                                  since the last frame (a sliding panel at rest)
//   expect active PATH | expect inactive PATH
//   expect text PATH "TEXT"        a label's text
//   expect field PATH TYPE.FIELD [OP] VALUE      OP: == != < <= > >= (default ==)
//   expect pref KEY KIND [OP] VALUE              KIND: int, float or string
//   expect absent KEY              no saved value under KEY
//   expect position PATH AXIS OP VALUE           AXIS: x, y or z (world position)
//   expect log "TEXT"              a line containing TEXT was logged since the script started
//   expect scene NAME              the active scene
//   print "TEXT" | print position PATH | print field PATH TYPE.FIELD
//   screenshot FILE                quit
// Words with spaces go in double quotes ("Level Complete"); \" and \\ escape inside them.
// A path segment "NAME[N]" is the N-th (from 0) of the same-named siblings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

struct ScriptStep {
  enum class Kind {
    Wait,
    WaitUntilActive,
    WaitUntilInactive,
    WaitUntilStill,
    Press,
    Release,
    Click,
    Move,
    Drag,
    Wheel,
    Call,
    Place,
    Clock,
    Background,
    SdkClose,
    ExpectActive,
    ExpectInactive,
    ExpectText,
    ExpectField,
    ExpectPref,
    ExpectAbsent,
    ExpectPosition,
    ExpectLog,
    ExpectScene,
    Print,
    PrintPosition,
    PrintField,
    Screenshot,
    Quit
  };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string text;               // the line as written, for messages
  std::vector<std::string> args;  // the words after the command (and sub-command)
  std::string compare = "==";
  double seconds = 0;           // a wait, a drag's length, a wait-until's timeout, a clock step's amount
  std::vector<double> numbers;  // move: X Y; drag: X1 Y1 X2 Y2; wheel: N
};

// What a script may name beyond its own words, checked as it is read; an unset check lets
// every name through.
struct ScriptNames {
  // A control that press and release may name (a key, a button or a bound action).
  std::function<bool(std::string_view)> isControl;
};

class Script {
 public:
  std::string file;
  std::vector<ScriptStep> steps;

  // The longest wait, so a wait's end always fits the clock's microseconds (about 31 years).
  static constexpr double kMaxWaitSeconds = 1e9;
  // How long a wait-until waits when the line gives no timeout.
  static constexpr double kDefaultUntilSeconds = 10;

  // Errors name the file and line: "run.txt:3: unknown command "jump"".
  static bool Parse(std::string_view text, const std::string& file, Script& out, std::vector<std::string>& errors,
                    const ScriptNames& names = {});
  static bool Load(const std::string& path, Script& out, std::vector<std::string>& errors,
                   const ScriptNames& names = {});
  // Splits a line into words; false on an unterminated quote.
  static bool Split(std::string_view line, std::vector<std::string>& words);
};

}  // namespace rr
