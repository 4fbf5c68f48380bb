# Which folder of src/ may include headers of which: one row per folder, the
# folder first, then every folder it may use besides its own. Read by
# cmake/check_layering.cmake on every build and by its test, which also
# holds docs/architecture.md's table of rooms to these rows.
set(nv_layers
  "common"
  "config    common"
  "synth     common config"
  "link      common config"
  "sim       common config link"
  "cli       common config synth link"
  "widgets   common"
  "link/gui  common config link widgets"
  "synth/gui common config synth widgets"
  "shell     common config synth link widgets link/gui synth/gui")
