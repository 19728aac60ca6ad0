// Work whose writes form one commit group, so that a failure part-way can
// end the work rather than the program: the group is dropped as the work
// unwinds and the data stays as before it. While such work runs, an
// ErrorReport above severity 50 shows its first message only and then
// throws WorkAbandoned instead of ending the program; whoever opened the
// scope catches it.
#pragma once

struct WorkAbandoned {};

class AbandonableWorkScope {
public:
    AbandonableWorkScope();
    ~AbandonableWorkScope();
    AbandonableWorkScope(const AbandonableWorkScope&) = delete;
    AbandonableWorkScope& operator=(const AbandonableWorkScope&) = delete;
};

// Whether abandonable work is running.
bool InAbandonableWork();
