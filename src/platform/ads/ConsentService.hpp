// Stand-in for the ad network's privacy-consent service: update the consent information (with
// the under-age tag), whether a form is available, the consent status, load the form and show
// it. Every answer comes in a later frame through the SdkQueue (traced as sdk "consent").
//
// From "consent" in the ads configuration: `update`, `load` and `show` each answer "ok",
// "error:TEXT" or never ("hang"); with reachability "none" an update that is not scripted
// fails. The form on screen is the overlay's "AdSdk/Consent" (a stand-in text, Accept and a
// privacy link opening `privacyUrl`); it closes on Accept, a script's `sdk close` or after
// `formCloseAfterSeconds`, leaving the status Obtained. It does not suspend the game, and
// nothing of it is kept between runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rr {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequestParameters {
  bool TagForUnderAgeOfConsent = false;
};

struct FormError {
  int ErrorCode = 0;
  std::string Message;
  std::string ToString() const { return Message; }
};

using ConsentDone = std::function<void(std::optional<FormError>)>;

class ConsentForm {
 public:
  // Shows the form; `onDismissed` runs once it is closed (or with the scripted error).
  void Show(ConsentDone onDismissed);
};

class ConsentService {
 public:
  static void Update(const ConsentRequestParameters& request, ConsentDone done);
  static bool IsConsentFormAvailable();
  static ConsentStatus Status();
  static void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);

  // The form on screen, if any.
  static bool FormOpen();
  // Closes the form as Accept does; false when none is open.
  static bool CloseForm();
  static std::string PrivacyUrl();

  static const char* StatusName(ConsentStatus status);
  static bool ParseStatus(std::string_view name, ConsentStatus& out);
};

}  // namespace rr
