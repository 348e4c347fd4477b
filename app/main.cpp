// Marquill on a real desktop, with the Qt widget set linked in.
#include "app/marquill_app.h"

int main(int argc, char** argv) { return app::RunMarquill({argv, argv + argc}); }
