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
  "records   common config"
  "report    common config synth link"
  "cli       common config synth link records report"
  "widgets   common"
  "link/gui  common config link widgets"
  "synth/gui common config synth widgets"
  "report/gui common config report"
  "shell     common config synth link report widgets link/gui synth/gui report/gui")
