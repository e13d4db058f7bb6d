# The layer check on a small planted tree beside the build: an upward or
# sideways include, or a write of the match state outside match/, fails it
# with the file named; downward includes, programs' includes and reads pass.
# -DCHECK=<check-layers> -DPYTHON=<python3> -DREADME=<README.md> -DWORK=<folder>
file(REMOVE_RECURSE "${WORK}")

function(plant name text)
  get_filename_component(dir "${WORK}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(WRITE "${WORK}/${name}" "${text}")
endfunction()

function(expect_check status pattern what)
  execute_process(COMMAND "${PYTHON}" "${CHECK}" "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL status OR NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: status ${rc}, output '${out}${err}'")
  endif()
endfunction()

file(COPY "${README}" DESTINATION "${WORK}")
plant(match/GameManager.h "#pragma once\n#include \"physics/GameEngine.h\"\n#include \"ui/VxLayer.h\"\n")
plant(match/tests/Fixture.h "#include \"scenes/PlayScene.h\"\n")
plant(scenes/tests/Journey.cpp "#include \"tools/quest/CampaignFiles.h\"\n")
plant(physics/GameEngine.h "#pragma once\n#include <box2d/box2d.h>\n#include \"GameEngineListener.h\"\n")
expect_check(0 "^$" "downward includes and programs' includes")

plant(physics/GameEngineAim.cpp "#include \"physics/GameEngine.h\"\n\n#include \"match/GameManager.h\"\n")
expect_check(1 "physics/GameEngineAim.cpp:3: includes match/GameManager.h" "an upward include")

file(REMOVE "${WORK}/physics/GameEngineAim.cpp")
plant(physics/GameEngineRules.cpp "#include \"engine/Node.h\"\n")
expect_check(1 "physics/GameEngineRules.cpp:1: includes engine/Node.h" "an include beside")
file(REMOVE "${WORK}/physics/GameEngineRules.cpp")
plant(match/GameManagerTurn.cpp "void f(GameManager* m) { m->state = 1; }\n")
plant(scenes/tests/Reads.cpp "bool f(GameManager* m) { return m->state == 1; } // m->state = 2 in a comment\n")
expect_check(0 "^$" "the manager writing its own state, a scene reading it")
plant(scenes/PlayScene_states.cpp "void f(GameManager* manager) {\n    manager->state = GST_AIM;\n}\n")
expect_check(1 "scenes/PlayScene_states.cpp:2: assigns the match state outside match/" "a scene writing the match state")
file(REMOVE_RECURSE "${WORK}")
