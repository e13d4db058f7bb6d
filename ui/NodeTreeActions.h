#pragma once

namespace engine {
class Node;
}

// Pauses the scheduled callbacks and running actions of every node below
// `node`, depth first in child order; `node` itself keeps running.
void childAllPauseActionScheduler(engine::Node* node);
// Resumes them the same way.
void childAllResumeActionScheduler(engine::Node* node);
