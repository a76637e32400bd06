/*
 * Hands the command line to App::Run and returns its result as the process exit status.
 */
#include "app/App.hpp"

int main(int argc, char** argv) {
  App app;
  return app.Run(argc, argv);
}
