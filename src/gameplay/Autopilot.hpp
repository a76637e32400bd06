// Plays the gameplay scene's level hands-off (rigrun --autopilot): a demo, a test driver, and
// the proof that every course can be finished by driving alone.
//
// It waits for the level manager's objectives panel, lets it stand `readTime` seconds and come
// to rest (its drop-in done), and presses its button through the UI's hit test, as a player's
// tap would. Once the truck is on,
// it switches the controller's player controls off and gives the truck the kit's AIDriver with
// the points of the level's "Route" (the children of the object named "Route" in the level
// script's content, in order, at their world positions). From then on the truck moves by the
// controller's inputs only; the level's own objects count its tasks.
//
// The driver slows for a turn only once it heads for the point where the turn is, too late
// for a loaded truck at speed. So each frame the autopilot caps the driver's cruise speed by
// what still lets it brake, at `planBraking`, to the corner speed at every sharp route point
// ahead and to a stand at the last one (PlannedSpeed).
//
// In a level with an open "destroy_opponent" task it hunts instead: the driver charges the
// nearest opponent truck that is still whole, at `ramSpeed` and without slowing on the way in.
// Each time a hit lands (the opponent's health drops), and when for `stuckTime` seconds it has
// made no way forward (held against a wall or a wreck, or pushed back), it backs up for
// `backOffTime` seconds and then drives for a run-up to the level's route point farthest from
// its prey, for at most `runUpTime` seconds, before it charges again (with no route, straight
// after the back-up). With no opponent about it stands braking until the next one comes.
//
// It logs what happens: the press, the drive, each task's count as it moves, each task as it completes (the completion
// text the pop-up shows, without its markup) and the end of the level. With `quitWhenOver` (headless runs) it ends the
// run `quitDelay` seconds of real time after the complete or fail panel shows. It lives on an object kept across scenes
// and starts over in each new gameplay scene.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/vehicle/AIDriver.hpp"

#include <vector>

class LevelManager;

class Autopilot : public rr::Component {
 public:
  float readTime = 1;      // seconds of real time the objectives stay up before the press
  float cruiseSpeed = 72;  // km/h on the straights
  float cornerSpeed = 25;  // km/h through sharp turns
  bool quitWhenOver = false;
  float quitDelay = 1;       // seconds of real time after the end panel shows
  float planBraking = 3;     // m/s^2 the speed plan brakes with ahead of turns and the end
  float ramSpeed = 55;       // km/h when hunting opponents
  float backOffTime = 1.5f;  // seconds of scaled time it backs up after a hit
  float stuckTime = 2.5f;    // seconds at a stand that count as stuck while hunting
  float runUpTime = 4;       // seconds at most it drives away for a run-up
  // A body ahead on the lane (a car, a walker) within the stopping distance stops the truck:
  // a ray from the front bumper, this high and this far in front of the truck's centre.
  float bumperHeight = 0.8f;
  float bumperDistance = 3.2f;
  float aheadMargin = 5;  // metres added to the stopping distance

  enum class Phase { WaitingForObjectives, Starting, Driving, Over };
  Phase CurrentPhase() const { return phase_; }
  rr::AIDriver* Driver() const { return driver_.Get(); }
  bool Hunting() const { return hunting_; }

  void Update() override;

  // Leaves the run going after the level is over: a script that goes on from the end panel
  // (its buttons, the menu) calls it, and its own end or `quit` ends the run.
  void StayAfterLevel() { quitWhenOver = false; }

  // The level's route: the world positions of the children of "Route" under the level
  // script's object, in order; empty when the level has none.
  static std::vector<rr::Vec3> LevelRoute();

  // The speed (km/h) to hold now, at `here`, heading for route[next]: at most `cruise`, and
  // low enough to brake at `braking` m/s^2 to `corner` at each point ahead where the line
  // turns by 45 degrees or more (between the two, in proportion from 15 degrees), and to 0 at
  // the last point. Distances and turns are measured on the ground plane.
  static float PlannedSpeed(const std::vector<rr::Vec3>& route, size_t next, rr::Vec3 here, float cruise, float corner,
                            float braking);

  static void Reflect(rr::TypeBuilder<Autopilot>& t);

 private:
  void PressObjectives(LevelManager& lm);
  void TakeTheWheel(LevelManager& lm);
  void ReportTasks();
  void Restart();
  // True when the level's task list has an open "destroy_opponent" task.
  static bool OpponentsToDestroy();
  void Hunt(float dt);
  bool BodyAhead(const rr::AIDriver& driver) const;

  rr::Ref<LevelManager> level_;
  rr::Ref<rr::AIDriver> driver_;
  Phase phase_ = Phase::WaitingForObjectives;
  float timer_ = 0;
  bool warned_ = false;
  bool quit_ = false;
  bool sawObjectives_ = false;  // the objectives panel has shown in this level
  std::vector<bool> reported_;  // per running task: its completion has been logged
  std::vector<int> counted_;    // per running task: the count last logged
  // Hunting: the opponent chased, its health when last seen, the back-up left, the time with no
  // at a stand.
  bool hunting_ = false;
  rr::Ref<rr::SceneObject> prey_;
  float preyHealth_ = 0;
  float backing_ = 0;
  float stalled_ = 0;
  float runUp_ = 0;                    // seconds of run-up left; > 0 while it drives away
  std::vector<rr::Vec3> runUpPoints_;  // the level's route while hunting
};
