#pragma once
// What the entity edit tool reads from its modeless option dialogs: the distance of
// the parallel copy and move, the kind and angle of rotation and the factors of
// resize. The dialogs live on the window side and implement these; the tool reads them
// at every use, so it always sees what the controls show.

// Kinds of rotation ("제자리 회전(&O)" and "기준점 회전(&T)").
enum MXRotateKind : int
{
    MX_ROTATE_IN_PLACE = 0,
    MX_ROTATE_ABOUT_POINT = 1,
};

class IMXDistanceOptions
{
public:
    virtual ~IMXDistanceOptions() = default;
    virtual bool IsUseDistance() = 0;
    virtual double GetDistance() = 0;
};

class IMXRotateOptions
{
public:
    virtual ~IMXRotateOptions() = default;
    virtual int GetRotateKind() = 0;
    virtual bool IsFixedAngle() = 0;
    virtual double GetAngle() = 0;
};

class IMXResizeOptions
{
public:
    virtual ~IMXResizeOptions() = default;
    virtual bool IsUseScale() = 0;
    virtual double GetScaleX() = 0;
    virtual double GetScaleY() = 0;
};
