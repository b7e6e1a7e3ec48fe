#pragma once
// The source-control provider of the development environment: installed by its host, it answers
// the state of a component's file from the database the project is bound to (ItemState.h), so that
// VBComponent::IconState shows it.
namespace sourcesafe {

void InstallSccProvider();

} // namespace sourcesafe
